#pragma once

#include <string>

#include "tools/corvane-server/FaultSettings.h"

namespace corvane::server {

// What may change while the server runs (through the control listener).
struct RuntimeSettings {
  std::string contentDir;
  FaultSettings faults;
};

// Everything fixed at start.
struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 8080;           // 0: any free port
  std::string portFile;      // written once bound: {"port":..,"control_port":..,"scheme":..}
  std::string certFile;      // HTTPS when both are set
  std::string keyFile;
  std::string logFile;       // request lines are appended here too
  bool control = false;      // control listener on a free loopback port
  int controlPort = 0;       // or on this one
  int threads = 64;          // stalled answers each hold one
  int requestSeconds = 10;   // a whole request (head and body) must arrive within this
  RuntimeSettings runtime;

  bool UsesTls() const { return !certFile.empty(); }
};

}  // namespace corvane::server
