// An installable component of the suite: the server (PkgSvr) or the viewer
// (PkgVwr). The wizard's pages drive each package through four steps, each
// asynchronous and reported on the main thread through a callback: download
// the installer file, install it (through the privileged helper, or the
// viewer directly when the user may write the applications folder), redeem
// the sign-in ticket for the component's token and apply it, and launch.
//
// A callback may delete the package that calls it: a package touches none
// of its members after calling one.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "libs/hostedremoteaccess/TicketRedeemer.h"
#include "libs/adminhelper/AdminHelperClient.h"
#include "libs/tqSetup/DmgExtract.h"
#include "libs/tqSetup/Download.h"
#include "tqcore/base/io/Address.h"

namespace tqSetup {

class Pkg : public Download::Callback,
            public AdminHelperClient::RunCmdCallback,
            public hostedremoteaccess::TicketRedeemer::Callback {
public:
  class DownloadCallback {
  public:
    virtual void downloadProgress(Pkg* pkg, int64_t received, int64_t total) = 0;
    // error is empty (no message, no type name) on success.
    virtual void downloadDone(Pkg* pkg, const plat::Exception& error) = 0;
    virtual ~DownloadCallback() {}
  };
  class InstallCallback {
  public:
    // errorText null: success.
    virtual void installDone(Pkg* pkg, const char* errorText) = 0;
    virtual void installOutput(Pkg* pkg, size_t length, const char* bytes) = 0;
    virtual ~InstallCallback() {}
  };
  class ApplyTokenCallback {
  public:
    virtual void applyTokenDone(Pkg* pkg, const plat::Exception& error) = 0;
    virtual ~ApplyTokenCallback() {}
  };

  // Neither client is owned; both must outlive the package.
  Pkg(AdminHelperClient* helperClient, http::HttpClient* httpClient, const char* uri,
      const char* name);
  ~Pkg() override;
  Pkg(const Pkg&) = delete;
  Pkg& operator=(const Pkg&) = delete;

  // Virtual so that the wizard's tests can put packages of their own in.
  virtual void startDownload(DownloadCallback* cb);
  void install(InstallCallback* cb);
  // tickets: the sign-in result, ticket name to ticket text.
  virtual void getToken(ApplyTokenCallback* cb, hostedremoteaccess::CapsClient* capsClient,
                const std::map<std::string, std::string>& tickets);
  virtual void launch() = 0;

  bool needsHelper() const { return needsHelper_; }
  // The downloaded file; empty until written.
  const std::string& file() const { return file_; }
  const std::string& name() const { return name_; }

  bool acceptStatus(http::HttpRequest* request, int status) override;
  void requestDone(http::HttpRequest* request) override;
  void requestFailed(http::HttpRequest* request, const plat::Exception& error) override;
  void requestProgress(http::HttpRequest* request, int64_t received, int64_t total) override;

  void runCmdDone(int status, const plat::Exception& error) override;
  // The installer's output: as it came to the page, in lines to the log.
  void runCmdOutput(size_t length, const char* bytes) override;
  void runCmdLine(const char* bytes, size_t length) override;
  void ticketRedeemed(plat::JsonObject& result) override;
  void ticketRedeemFailed(const plat::Exception& error) override;

protected:
  // Without an install command for file(): shows the error box with the
  // text of "tqSetup_error_no_install_cmd", then throws that text.
  virtual void checkFile();
  // The first of searchDirs_ holding exeName; empty when none.
  std::string findExecutable(const char* displayName, const char* exeName);
  virtual void runInstall();
  // True when the package calls installDone itself later.
  virtual bool postInstall();
  virtual void applyToken() = 0;

  // Ends the install: with a text, installDone with it; without, postInstall.
  void finishInstall(const char* text);
  void applyTokenDone(const plat::Exception& error);

  bool needsHelper_ = true;
  AdminHelperClient* helperClient_;
  http::HttpClient* httpClient_;
  std::string name_;
  std::string file_;
  // Printed redacted: the download location may carry a ticket.
  io::Address uri_;
  DownloadCallback* downloadCb_ = nullptr;
  InstallCallback* installCb_ = nullptr;
  ApplyTokenCallback* applyTokenCb_ = nullptr;
  std::unique_ptr<Download> download_;
  std::unique_ptr<hostedremoteaccess::TicketRedeemer> redeemer_;
  std::vector<std::string> searchDirs_;
  std::string ticketName_;
  std::string tokenType_;
  // Wiped when the package goes.
  plat::SecureString token_;
  size_t tokenLength_ = 0;
};

class PkgSvr : public Pkg, public AdminHelperClient::GetCapsFeaturesCallback {
public:
  PkgSvr(AdminHelperClient* helperClient, http::HttpClient* httpClient);
  ~PkgSvr() override;

  void launch() override;
  void capsFeaturesResult(const plat::Exception& error,
                          const std::set<std::string>& features) override;

  // The caps features of the joined server, process-wide.
  static std::set<std::string> capsFeatures;

protected:
  void applyToken() override;

private:
  class RunCmdHelper : public AdminHelperClient::RunCmdCallback {
  public:
    RunCmdHelper(PkgSvr* pkg, bool join) : pkg_(pkg), join_(join) {}
    void runCmdDone(int status, const plat::Exception& error) override;
    // The command's output, logged a line at a time.
    void runCmdLine(const char* bytes, size_t length) override;

  private:
    PkgSvr* pkg_;
    bool join_;
  };

  void removeTokenFile();

  RunCmdHelper joinHelper_;
  RunCmdHelper statusHelper_;
  std::string tokenFile_;
};

class PkgVwr : public Pkg, public AdminHelperClient::CopyAppCallback {
public:
  PkgVwr(AdminHelperClient* helperClient, http::HttpClient* httpClient);
  ~PkgVwr() override;

  void launch() override;
  // The helper's copy ended: error empty on success.
  void copyAppDone(const std::string& error) override;

protected:
  void checkFile() override;
  void runInstall() override;
  // Records "EulaAccepted" = "true" in the viewer's configuration file of
  // the user's store directory (made when missing); an unset store root
  // throws "Store root not set".
  bool postInstall() override;
  void applyToken() override;

private:
  std::unique_ptr<DmgExtract> dmg_;
};

}  // namespace tqSetup
