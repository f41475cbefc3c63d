// Parsing and loading of translation files.
#include "tqcore/base/loc/PoFile.h"

#include <cctype>
#include <cerrno>
#include <memory>
#include <string>

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/rdr/FileInStream.h"
#include "tqcore/base/rdr/MemInStream.h"

namespace loc {

namespace {

enum State { ExpectMsgid = 0, InMsgid = 1, InMsgstr = 2 };

// Appends the text of the quoted string at p (optional leading spaces, the
// closing quote last on the line) to out.
void parseQuoted(const char* p, std::string& out) {
  while (*p == ' ') ++p;
  if (*p != '"') {
    if (*p) throw plat::Exception("Junk preceding string data");
    throw plat::Exception("Missing terminator");
  }
  ++p;
  std::string text;
  for (;;) {
    char c = *p++;
    if (!c) throw plat::Exception("Missing terminator");
    if (c == '"') break;
    if (c == '\\') {
      char e = *p++;
      switch (e) {
      case '"': case '\'': case '?': case '\\': c = e; break;
      case 'a': c = '\a'; break;
      case 'b': c = '\b'; break;
      case 'f': c = '\f'; break;
      case 'n': c = '\n'; break;
      case 'r': c = '\r'; break;
      case 't': c = '\t'; break;
      case 'v': c = '\v'; break;
      case 0: throw plat::Exception("Invalid escape at end");
      default: throw plat::Exception("Invalid escape code");
      }
    }
    text += c;
  }
  if (*p) throw plat::Exception("Junk following string data");
  out += text;
}

class PoParser {
public:
  PoParser(const char* name, const char* locale, Localize& localize)
      : name_(name), locale_(locale), localize_(localize) {}

  // Rows added so far (also when the stream failed part way).
  int added() const { return added_; }

  int parse(rdr::InStream& stream) {
    plat::DString line;
    for (;;) {
      ++lineNo_;
      bool repaired;
      try {
        repaired = !stream.readLine(line, 0, nullptr, true);
      } catch (rdr::EndOfStream&) {
        if (!skipping_ && state_ == InMsgid)
          report("Expected msgstr");
        else if (!skipping_)
          store();
        return added_;
      }
      if (repaired)
        logSrc().error("%s:%d Bad UTF-8 (%s) for '%s' locale", name_, lineNo_, msgid_.c_str(), locale_);
      try {
        handleLine(line.str());
      } catch (plat::Exception& e) {
        report(e.str());
        // An empty line already ends the broken entry.
        skipping_ = line.length() != 0;
      }
    }
  }

private:
  void handleLine(const char* line) {
    if (!*line) {
      skipping_ = false;
      if (state_ == InMsgid) throw plat::Exception("Expected msgstr");
      store();
      return;
    }
    if (line[0] == '#' || skipping_) return;
    if (line[0] == '"') {
      // A stray string outside an entry would otherwise become part of the
      // next entry's translation.
      if (state_ == ExpectMsgid) throw plat::Exception("Bad command or string");
      parseQuoted(line, state_ == InMsgid ? msgid_ : msgstr_);
      return;
    }
    const char* space = strchr(line, ' ');
    std::string command(line, space ? space - line : strlen(line));
    const char* rest = space ? space + 1 : "";
    if (state_ != InMsgstr && *rest) {
      const char* expected = state_ == ExpectMsgid ? "msgid" : "msgstr";
      if (command != expected) throw plat::ExceptionFmt("Expected %s", expected);
      if (state_ == ExpectMsgid) {
        state_ = InMsgid;
        parseQuoted(rest, msgid_);
      } else {
        state_ = InMsgstr;
        parseQuoted(rest, msgstr_);
      }
      return;
    }
    throw plat::Exception("Bad command or string");
  }

  void store() {
    if (!msgid_.empty()) {
      localize_.addPoString(locale_, msgid_.c_str(), msgstr_.c_str());
      ++added_;
    }
    clear();
  }

  void clear() {
    msgid_.clear();
    msgstr_.clear();
    state_ = ExpectMsgid;
  }

  // Logs the error and drops the pending entry.
  void report(const char* message) {
    logSrc().error("%s:%d %s", name_, lineNo_, message);
    clear();
  }

  const char* name_;
  const char* locale_;
  Localize& localize_;
  int lineNo_ = 0;
  State state_ = ExpectMsgid;
  bool skipping_ = false;
  std::string msgid_;
  std::string msgstr_;
  int added_ = 0;
};

// Parses the stream that open makes, logging the outcome under name.
template <typename Open>
bool loadFrom(Open open, const std::string& name, const std::string& locale, Localize& localize) {
  PoParser parser(name.c_str(), locale.c_str(), localize);
  try {
    std::unique_ptr<rdr::InStream> stream(open());
    parser.parse(*stream);
    logSrc().info("Loaded strings from %s", name.c_str());
  } catch (plat::Exception& e) {
    // Rows read before the failure stay.
    logSrc().error("Error loading strings from %s: %s", name.c_str(), e.str());
  }
  return parser.added() > 0;
}

// Only such names become part of a file name: no separators, no "..".
bool isPlainLocaleName(const std::string& locale) {
  if (locale.empty()) return false;
  for (unsigned char c : locale)
    if (!isalpha(c) && c != '_') return false;
  return true;
}

}  // namespace

int parsePoStream(rdr::InStream& stream, const char* name, const char* locale, Localize& localize) {
  PoParser parser(name, locale, localize);
  return parser.parse(stream);
}

bool loadPoResource(const std::string& locale, Localize& localize) {
  std::string resource = "strings." + locale + ".po";
  // A name holding '/' cannot be a file of the resource directory.
  if (resource.find('/') != std::string::npos) return false;
  std::string name = "built-in resource " + resource;
  plat::ResourceData data;
  try {
    data = plat::getResource(resource.c_str());
  } catch (plat::Exception& e) {
    // An absent resource is not an error.
    plat::SystemException* sys = dynamic_cast<plat::SystemException*>(&e);
    if (!sys || sys->errorNumber() != ENOENT)
      logSrc().error("Error loading strings from %s: %s", name.c_str(), e.str());
    return false;
  }
  if (!data.data) return false;  // no resource directory
  auto open = [&]() -> rdr::InStream* {
    return new rdr::MemInStream(data.data, int(data.size));
  };
  return loadFrom(open, name, locale, localize);
}

bool loadPoDirectory(const std::string& dir, const std::string& locale, Localize& localize) {
  if (!isPlainLocaleName(locale)) return false;
  std::string path = dir + "/strings." + locale + ".po";
  if (!plat::pathExists(path.c_str())) return false;
  auto open = [&]() -> rdr::InStream* { return new rdr::FileInStream(path.c_str()); };
  return loadFrom(open, path, locale, localize);
}

bool Localize::loadLocale(const std::string& name) {
  bool added = loadPoResource(name, *this);
  for (const std::string& dir : poDirs_)
    if (loadPoDirectory(dir, name, *this)) added = true;
  return added;
}

}  // namespace loc
