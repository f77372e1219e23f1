-- The cases of the SQL functions, the same in SQLite, PostgreSQL and DuckDB:
-- each text, its format (NULL: the one-argument call, mm/dd/year), its day
-- (NULL: no date) and its reason (NULL: a date), checked by hand.
CREATE TABLE cases (text TEXT, format TEXT, day INTEGER, reason TEXT);
INSERT INTO cases VALUES
  ('03/01/2000', NULL, 61, NULL),
  ('01/01/2001', NULL, 1, NULL),
  ('12/31/2001', NULL, 365, NULL),
  ('12/31/-1', NULL, 366, NULL),
  ('02/29/1900', NULL, 60, NULL),
  ('12/31/999999999', NULL, 365, NULL),
  ('01/01/-999999999', NULL, 1, NULL),
  ('02/29/2001', NULL, NULL, '2001 is not a leap year: February has 28 days'),
  ('02/30/2000', NULL, NULL, 'February has 29 days'),
  ('02/29/-2', NULL, NULL,
   '-2 is not a leap year: February has 28 days; before year 1 the leap years are -1, -5, -9, ...'),
  ('01/01/0', NULL, NULL, 'there is no year 0'),
  ('13/01/2000', NULL, NULL, 'there is no month 13'),
  ('12/31/1000000000', NULL, NULL, 'years run from -999999999 to 999999999'),
  ('3/1/2000', NULL, NULL, 'not of the form mm/dd/year, with two-digit month and day'),
  ('03/01/2000 ', NULL, NULL, 'the year is not digits after an optional minus'),
  ('', NULL, NULL, 'an empty line'),
  ('2023-03-07', '%Y-%m-%d', 66, NULL),
  ('1900-02-29', '%Y-%m-%d', 60, NULL),
  ('2023-02-29', '%Y-%m-%d', NULL, '2023 is not a leap year: February has 28 days'),
  ('3/7/2023', '%m/%d/%Y', 66, NULL),
  ('7 Mar 2023', '%d %b %Y', 66, NULL),
  ('7 Marc 2023', '%d %b %Y', NULL, 'not of the form %d %b %Y: no " " after the month'),
  ('07/03/2023', '%d.%m.%Y', NULL, 'not of the form %d.%m.%Y: no "." after the day'),
  ('31.12.2000', '%d.%m.%Y', 366, NULL);

-- The dates of three integers: year, month, day, and the day of the year
-- (NULL: no such date).
CREATE TABLE dates (year INTEGER, month INTEGER, day INTEGER, answer INTEGER);
INSERT INTO dates VALUES
  (2000, 3, 1, 61),
  (2000, 12, 31, 366),
  (2001, 12, 31, 365),
  (1900, 2, 29, 60),
  (-1, 12, 31, 366),
  (-5, 2, 29, 60),
  (999999999, 12, 31, 365),
  (-999999999, 1, 1, 1),
  (2001, 2, 29, NULL),
  (2000, 4, 31, NULL),
  (0, 1, 1, NULL),
  (1000000000, 1, 1, NULL),
  (-1000000000, 1, 1, NULL),
  (2000, 0, 1, NULL),
  (2000, 13, 1, NULL),
  (2000, 1, 0, NULL),
  (2000, 1, 32, NULL),
  (2000, -3, 1, NULL);
