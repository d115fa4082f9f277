// A program told to end (a shutdown, Ctrl+C, a service manager's stop) that ends in its own way:
// the request comes to the event loop instead of ending the process at once.
#pragma once

#include <functional>
#include <string>

// From now on, a request to end calls `stop` from the event loop, with the request's name:
// SIGTERM or SIGINT on POSIX systems; on Windows the console's Ctrl+C or Ctrl+Break, its closing,
// the user's logoff or the system's shutdown. Once only per program; needs a Qt application.
void OnStopRequest(std::function<void(const std::string& name)> stop);
