// The DuckDB extension, loaded into DuckDB through its npm package
// @duckdb/node-api, with allow_unsigned_extensions: the cases of cases.sql,
// a format that is none as an error of the statement, and a query over many
// rows that DuckDB answers with several threads.
//
//   node duckdb_extension.js NODE_MODULES EXTENSION SQL_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const [nodeModules, extension, sqlDir] = process.argv.slice(2);
const { DuckDBInstance } = require(path.join(nodeModules, '@duckdb/node-api'));

// The statements of a file of SQL, each ending with a semicolon at the end
// of a line.
function statementsOf(file) {
  return fs.readFileSync(path.join(sqlDir, file), 'utf8')
    .split(/;\s*\n/)
    .filter((text) => text.split('\n').some((line) => line.trim() && !line.trim().startsWith('--')));
}

async function firstColumn(connection, statement) {
  const reader = await connection.runAndReadAll(statement);
  return reader.getRows().map((row) => String(row[0]));
}

async function expectError(connection, statement, message) {
  try {
    await connection.run(statement);
  } catch (error) {
    if (!error.message.includes(message)) {
      throw new Error(`${statement} failed with ${error.message}, not ${message}`);
    }
    return;
  }
  throw new Error(`${statement} did not fail`);
}

async function main() {
  const instance = await DuckDBInstance.create(':memory:', {
    allow_unsigned_extensions: 'true',
    threads: '4',
  });
  const connection = await instance.connect();
  await connection.run(`LOAD '${extension.replace(/'/g, "''")}'`);
  for (const statement of statementsOf('cases.sql')) await connection.run(statement);

  const lines = [];
  for (const statement of statementsOf('checks.sql')) {
    lines.push(...(await firstColumn(connection, statement)));
  }
  const expected = fs.readFileSync(path.join(sqlDir, 'checks.expected'), 'utf8');
  const answered = lines.map((line) => line + '\n').join('');
  if (answered !== expected) {
    throw new Error(`the functions did not answer the cases as checks.expected says:\n${answered}`);
  }

  const badFormats = fs.readFileSync(path.join(sqlDir, 'bad_formats.tsv'), 'utf8');
  for (const line of badFormats.split('\n').filter((text) => text)) {
    const [statement, message] = line.split('\t');
    await expectError(connection, statement, message);
  }
  await expectError(connection, "SELECT ordivex_day('2000', '%Y' || chr(0))",
    'not a format: a NUL byte within it');

  // Many chunks of rows, in four threads, each chunk under its format.
  const [count] = await firstColumn(connection, `
    SELECT count(*) FROM (
      SELECT CASE WHEN i % 3 = 0 THEN '02/29/1900' WHEN i % 3 = 1 THEN NULL ELSE '02/29/2001' END
        AS placed FROM range(300000) AS t(i))
     WHERE ordivex_day(placed, '%m/%d/%Y') = 60 AND ordivex_day(placed) = 60`);
  if (count !== '100000') throw new Error(`a query over many rows counted ${count}, not 100000`);
  console.log('the DuckDB extension answers as it should');
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
