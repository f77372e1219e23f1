-- The functions of the extension ordivex: the day of the year of a date
-- text (mm/dd/year, or under a format), why a text is no date, and the day
-- of a date of three integers, in a Julian calendar: a leap year every
-- fourth year, century years too, and no year 0.

\echo Use "CREATE EXTENSION ordivex" to load this file. \quit

CREATE FUNCTION ordivex_day(date_text text) RETURNS integer
  AS 'MODULE_PATHNAME', 'ordivex_day_text'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ordivex_day(text) IS
  'day of the year, 1 to 366, of a date text mm/dd/year; NULL where it is no date';

CREATE FUNCTION ordivex_day(date_text text, format text) RETURNS integer
  AS 'MODULE_PATHNAME', 'ordivex_day_text_format'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ordivex_day(text, text) IS
  'day of the year, 1 to 366, of a date text under a format (%Y %m %d %b %B %%); NULL where it is no date';

CREATE FUNCTION ordivex_reason(date_text text) RETURNS text
  AS 'MODULE_PATHNAME', 'ordivex_reason_text'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ordivex_reason(text) IS
  'why a text is no date mm/dd/year; NULL for a date';

CREATE FUNCTION ordivex_reason(date_text text, format text) RETURNS text
  AS 'MODULE_PATHNAME', 'ordivex_reason_text_format'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ordivex_reason(text, text) IS
  'why a text is no date under a format; NULL for a date';

CREATE FUNCTION ordivex_day_of_date(year integer, month integer, day integer) RETURNS integer
  AS 'MODULE_PATHNAME', 'ordivex_day_of_date'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ordivex_day_of_date(integer, integer, integer) IS
  'day of the year, 1 to 366, of the date year, month, day; NULL where there is none';
