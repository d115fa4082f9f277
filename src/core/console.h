// The watch of the download's output: the console text as a stream of lines and the two markers.
#pragma once

namespace kalvores {

class TConsoleWatch {};

}  // namespace kalvores
