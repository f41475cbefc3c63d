// The HTTP CONNECT proxy testsupport/connect_proxy.py on 127.0.0.1 for
// tests: started once, it answers each case of a table as setAnswers says,
// and logs every request (the proxy password replaced by "(valid)" or
// "(invalid)"). Killed when the object goes (and by the kernel should the
// test die).
//   testsupport::ConnectProxy proxy("user:pw");
//   proxy.setAnswers("407,200");  ... a request through 127.0.0.1:proxy.port() ...
//   EXPECT_EQ(2, proxy.connects());
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"

namespace testsupport {

class ConnectProxy {
public:
  // credentials: "user:password", the Basic authorisation the proxy accepts.
  explicit ConnectProxy(const std::string& credentials) {
    setAnswers("");
    std::string line = process_.start({"python3", sourceFile("testsupport/connect_proxy.py"),
                                       "--answers-file", dir_.file("answers"), "--credentials",
                                       credentials, "--log", dir_.file("proxy.log"), "--lifetime",
                                       "120"});
    if (line.compare(0, 5, "PORT ") == 0) port_ = atoi(line.c_str() + 5);
    EXPECT_NE(0, port_) << "connect_proxy.py did not start: " << line;
  }
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  int port() const { return port_; }

  // The statuses of the CONNECT requests from now on, in arrival order
  // ("407,200"; 502 once they are used up); the log starts again too.
  void setAnswers(const std::string& answers) {
    logStart_ = readFileIfAny(dir_.file("proxy.log")).size();
    std::string path = dir_.file("answers");
    writeFile(path + ".tmp", std::to_string(++generation_) + "\n" + answers + "\n");
    EXPECT_EQ(0, rename((path + ".tmp").c_str(), path.c_str()));
  }

  // What the proxy logged since the last setAnswers.
  std::string log() const {
    std::string text = readFileIfAny(dir_.file("proxy.log"));
    return text.size() > logStart_ ? text.substr(logStart_) : "";
  }
  int connects() const {
    std::string text = log();
    int n = 0;
    for (size_t at = 0; (at = text.find("CONNECT ", at)) != std::string::npos; at++) n++;
    return n;
  }

private:
  TempDir dir_;
  ChildProcess process_;
  int port_ = 0;
  int generation_ = 0;
  size_t logStart_ = 0;
};

}  // namespace testsupport
