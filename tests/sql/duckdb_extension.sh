#!/usr/bin/env bash
# The DuckDB extension inside DuckDB, through its npm package
# @duckdb/node-api (duckdb_extension.js), then the README's example of it,
# in a folder where its paths lead to the built extension and the package.
#
#   bash duckdb_extension.sh NODE NODE_MODULES EXTENSION SQL_DIR README.md
set -euo pipefail
node=$1 modules=$2 extension=$3 sql=$4 readme=$5
"$node" "$sql/duckdb_extension.js" "$modules" "$extension" "$sql"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/release/lib/ext/duckdb" "$work/bin"
ln -s "$extension" "$work/build/release/lib/ext/duckdb/ordivex.duckdb_extension"
ln -s "$modules" "$work/node_modules"
ln -s "$node" "$work/bin/node"
PATH=$work/bin:$PATH bash "$sql/readme_database_example.sh" "$readme" DuckDB "$work"
