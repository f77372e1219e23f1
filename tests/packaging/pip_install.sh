#!/usr/bin/env bash
# pip builds and installs the Python module from a copy of the sources, as
# doc/install.md has it, with no package index: into a virtual environment of
# Debian's python3 that sees its NumPy and setuptools; the module installed
# there answers. Skips where venv, pip, setuptools or NumPy is missing.
#
#   bash pip_install.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
python=/usr/bin/python3
if ! "$python" -c 'import venv, ensurepip, numpy, setuptools' 2>/dev/null &&
   ! "$python" -c 'import venv, pip, numpy, setuptools' 2>/dev/null; then
  echo "$python lacks venv, pip, setuptools or NumPy (Debian packages python3-venv, python3-pip, python3-setuptools, python3-numpy): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
(cd "$source_dir" && cp -r include src lib readings python setup.py pyproject.toml README.md "$work/src/")
"$python" -m venv --system-site-packages --without-pip "$work/env"
# The system's pip, run by the environment's python, installs there.
"$work/env/bin/python" -m pip install --no-build-isolation --no-index "$work/src" >"$work/pip.log" 2>&1 ||
  { cat "$work/pip.log"; exit 1; }
answer=$(cd "$work" && "$work/env/bin/python" -c '
import ordivex, sys
print(ordivex.__file__.startswith(sys.prefix), ordivex.__version__,
      ordivex.days(["2023-03-07", "x", None], format="%Y-%m-%d").tolist())')
[ "$answer" = "True 1.2.0 [66, 0, 0]" ] || { echo "the module pip installed answered: $answer"; exit 1; }
echo "pip installed the module from the sources, and it answers"
