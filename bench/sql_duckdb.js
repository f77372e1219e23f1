// The timings of the DuckDB extension for bench/sql_extensions.sh: each
// query over a table of ROWS texts, ROUNDS times, with 1 and with 4
// threads; prints "THREADS NAME SECONDS" a run.
//
//   node bench/sql_duckdb.js NODE_MODULES EXTENSION ROWS ROUNDS
'use strict';
const path = require('path');
const [nodeModules, extension, rows, rounds] = process.argv.slice(2);
const { DuckDBInstance } = require(path.resolve(nodeModules, '@duckdb/node-api'));

const queries = {
  floor: 'SELECT count(*) FROM t',
  plain: 'SELECT count(ordivex_day(d)) FROM t',
  formatted: "SELECT count(ordivex_day(iso, '%Y-%m-%d')) FROM t",
  theirs: 'SELECT count(try_cast(iso AS DATE)) FROM t',
};

async function main() {
  const instance = await DuckDBInstance.create(':memory:', { allow_unsigned_extensions: 'true' });
  const connection = await instance.connect();
  await connection.run(`LOAD '${path.resolve(extension)}'`);
  await connection.run(`CREATE TABLE t AS SELECT
      printf('%02d/%02d/%d', 1 + i % 12, 1 + i % 28, 1950 + i % 80) AS d,
      printf('%d-%02d-%02d', 1950 + i % 80, 1 + i % 12, 1 + i % 28) AS iso
    FROM range(${Number(rows)}) AS r(i)`);
  for (const threads of [1, 4]) {
    await connection.run(`SET threads = ${threads}`);
    for (let round = 0; round < Number(rounds); ++round) {
      for (const [name, query] of Object.entries(queries)) {
        const start = process.hrtime.bigint();
        await connection.runAndReadAll(query);
        console.log(threads, name, Number(process.hrtime.bigint() - start) / 1e9);
      }
    }
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
