// The console's decoding on POSIX systems: the interpreter writes UTF-8 already.
#include "platform/consoledecoder.h"

std::string_view TConsoleDecoder::Decode(std::string_view bytes) { return bytes; }
