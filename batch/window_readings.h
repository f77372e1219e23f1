// The reader's fast readings: records that lie whole in a window of the
// chunk read, each found off the masks of its bytes and answered where it
// lies. Each gives what the slow reading of a record (line_reader.cpp)
// gives; the tests read the same records both ways.
#pragma once

#include <string_view>

#include "reader_state.h"

// The fast reading for the reader's plan, taken from a table once the plan
// is made: runs of lines of the commonest text and short lines for a whole
// line; for a field, records that start with the commonest text and the
// delimiter where the date is the first field, and short records. nullptr
// where none serves.
WindowReading windowReadingFor(const LineReader& reader);

// The instruction set the readings of records take, chosen once at start:
// "AVX2" where the processor has it and ORDIVEX_NO_AVX2 is not set in the
// environment, else the build's own, "SSE2", "NEON" or "portable".
std::string_view recordReadingSet();

// Makes the plans made from now on read records with AVX2 where `avx2` and
// the processor has it, else with the build's own set: for the tests, which
// prove both.
void chooseAvx2ForRecords(bool avx2);
