-- The functions against the cases of cases.sql: a line for each answer that
-- differs from its case, then the answers to NULL arguments. What the
-- database should print is checks.expected.
SELECT CASE WHEN count(*) > 0 THEN 'the cases are read' ELSE 'no cases' END FROM cases;

SELECT 'ordivex_day(''' || text || '''' || coalesce(', ''' || format || '''', '') || ') is ' ||
       coalesce(CAST(answer AS TEXT), 'NULL') || ', not ' || coalesce(CAST(day AS TEXT), 'NULL')
  FROM (SELECT text, format, day,
               CASE WHEN format IS NULL THEN ordivex_day(text) ELSE ordivex_day(text, format) END
                 AS answer
          FROM cases) AS answers
 WHERE answer IS DISTINCT FROM day;

SELECT 'ordivex_reason(''' || text || '''' || coalesce(', ''' || format || '''', '') || ') is ' ||
       coalesce('''' || answer || '''', 'NULL') || ', not ' || coalesce('''' || reason || '''', 'NULL')
  FROM (SELECT text, format, reason,
               CASE WHEN format IS NULL THEN ordivex_reason(text)
                    ELSE ordivex_reason(text, format) END AS answer
          FROM cases) AS answers
 WHERE answer IS DISTINCT FROM reason;

SELECT 'ordivex_day_of_date(' || CAST(year AS TEXT) || ', ' || CAST(month AS TEXT) || ', ' ||
       CAST(day AS TEXT) || ') is ' || coalesce(CAST(ordivex_day_of_date(year, month, day) AS TEXT), 'NULL') ||
       ', not ' || coalesce(CAST(answer AS TEXT), 'NULL')
  FROM dates
 WHERE ordivex_day_of_date(year, month, day) IS DISTINCT FROM answer;

-- Each function of a NULL argument, in each place: NULL.
SELECT 'of NULL: ' ||
  coalesce(CAST(ordivex_day(CAST(NULL AS TEXT)) AS TEXT), 'NULL') || ' ' ||
  coalesce(CAST(ordivex_day(CAST(NULL AS TEXT), '%Y-%m-%d') AS TEXT), 'NULL') || ' ' ||
  coalesce(CAST(ordivex_day('2023-03-07', CAST(NULL AS TEXT)) AS TEXT), 'NULL') || ' ' ||
  coalesce(ordivex_reason(CAST(NULL AS TEXT)), 'NULL') || ' ' ||
  coalesce(ordivex_reason(CAST(NULL AS TEXT), '%Y-%m-%d'), 'NULL') || ' ' ||
  coalesce(ordivex_reason('2023-02-29', CAST(NULL AS TEXT)), 'NULL') || ' ' ||
  coalesce(CAST(ordivex_day_of_date(NULL, 3, 1) AS TEXT), 'NULL') || ' ' ||
  coalesce(CAST(ordivex_day_of_date(2000, NULL, 1) AS TEXT), 'NULL') || ' ' ||
  coalesce(CAST(ordivex_day_of_date(2000, 3, NULL) AS TEXT), 'NULL');

-- A format of a column, which changes from row to row, each row under its own.
SELECT 'formats by row: ' || CAST(sum(ordivex_day(text, format)) AS TEXT) || ' ' ||
       CAST(count(ordivex_reason(text, format)) AS TEXT)
  FROM cases WHERE format IS NOT NULL;

-- The same column of formats, NULL on the rows before the first format.
SELECT 'with NULL formats among them: ' || CAST(count(ordivex_day(text, format)) AS TEXT) || ' ' ||
       CAST(count(ordivex_reason(text, format)) AS TEXT)
  FROM cases;
