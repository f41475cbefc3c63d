// A resource folder for a wizard that a benchmark makes, whose one
// resource read is the trusted roots: the system's, as the executable lays
// them out by default. Used by install_output_bench and output_box_bench.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "tqcore/base/plat/Resource.h"

namespace bench {

class WizardResources {
public:
  // Makes the folder and sets it as the resource folder; throws
  // std::runtime_error when it cannot.
  WizardResources() {
    if (!mkdtemp(dir_)) throw std::runtime_error("mkdtemp failed");
    pem_ = std::string(dir_) + "/cacerts.pem";
    if (symlink("/etc/ssl/certs/ca-certificates.crt", pem_.c_str()) != 0)
      throw std::runtime_error("cannot link the system's roots");
    plat::setResourceDir(dir_);
  }
  ~WizardResources() {
    unlink(pem_.c_str());
    rmdir(dir_);
  }
  WizardResources(const WizardResources&) = delete;
  WizardResources& operator=(const WizardResources&) = delete;

private:
  char dir_[64] = "/tmp/wizard-bench-XXXXXX";
  std::string pem_;
};

}  // namespace bench
