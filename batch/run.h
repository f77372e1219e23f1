// What a run of ordivex-batch keeps, and an input being read (main.cpp).
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "decompression.h"
#include "line_reader.h"
#include "progress.h"
#include "source.h"
#include "threads.h"

// Internal to main.cpp, its one includer, as were these definitions there.
namespace {

// What a run keeps from its start to its end.
struct Run {
  LineReader reader;
  std::unique_ptr<char[]> bufferMemory;  // the source's reads, aligned to the page
  std::unique_ptr<char[]> plain;         // readSize bytes decompressed
  Source source;                         // the input being read, and what it reads into
  std::unique_ptr<char[]> shownName;     // the name of the input being read, shown safely
  std::unique_ptr<char[]> shownColumn;   // room for a column named, shown safely
  Decompression decompression;           // the decoders, once an input needs one
  ProgressChoice progressChoice = ProgressChoice::automatic;
  bool errorIsTerminal = false;      // standard error is a terminal
  bool outputIsTerminal = false;     // and standard output
  Progress progress;                 // the input being read
  int status = 0;                    // the highest that applies: 0, 1 or 2
  bool outputCanBeInput = false;     // standard output is a regular file or a pipe,
  struct stat output {};             // this one
  std::size_t longestShownName = 0;  // of the inputs, as messages show them
  // Threads over a big regular file (threads.h):
  std::size_t threads = 0;             // -j's count; 0 where none was given
  std::size_t pieceSize = pieceBytes;  // of the pieces, and of each input's first
  std::size_t firstPieceSize = pieceBytes;
  bool errorsGoToOutput = false;  // standard output and standard error are one file
  bool crewStarted = false;       // the workers run
  bool crewFailed = false;        // they could not be started: one thread reads all
  Crew crew;
};

// An input being read.
struct Input {
  int fd = -1;
  bool alwaysReady = false;  // a read of it never waits (a regular file)
  std::string_view shown;    // its name as messages show it
  bool isStandardInput = false;
};

}  // namespace
