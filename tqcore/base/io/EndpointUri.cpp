// URI splitting, query parsing and building, and percent escapes.
#include "tqcore/base/io/EndpointUri.h"

#include <cstring>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/IoTranslations.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Utf8.h"

namespace io {

namespace {

// Registers the io translation rows during static initialization, as EndpointName.cpp does.
intptr_t registered = registerTranslations(0);

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for any byte that is not a hexadecimal digit, which uriUnescape treats as a bad escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first character of text[0..end) that is in set, or end.
const char* findAny(const char* text, const char* end, const char* set) {
  for (const char* p = text; p < end; p++)
    if (strchr(set, *p)) return p;
  return end;
}

plat::String unescapeRange(const char* begin, const char* end, bool plusAsSpace) {
  // The range is copied into a std::string to give uriUnescape a terminated text.
  return uriUnescape(std::string(begin, end).c_str(), plusAsSpace);
}

void appendPath(plat::DString& out, const char* path) {
  // A path without a leading "/", or a null one, gets a "/" in front, so "a/b" becomes "/a/b".
  if (!path || path[0] != '/') out.append("/");
  out.append(path);
}

}  // namespace

void EndpointUri::parse(const char* text) {
  // Built in a local and moved in at the end, so a throw leaves *this unchanged; a null text
  // resets *this to a default EndpointUri.
  EndpointUri uri;
  if (text) {
    const char* p = text;
    const char* end = text + strlen(text);

    if (isAsciiAlpha(*p)) {
      const char* run = p;
      while (run < end && (isAsciiAlpha(*run) || isAsciiDigit(*run) || strchr("+-.", *run))) run++;
      if (strncmp(run, "://", 3) == 0) {
        uri.scheme.assign(p, int(run - p));
        uri.scheme.toLower();
        p = run + 3;
      }
    }

    const char* stop = findAny(p, end, "/?#[]@");
    // Userinfo exists only when "@" comes before any "/", "?", "#", "[" or "]"; a bracketed host
    // therefore never has one.
    if (stop < end && *stop == '@') {
      const char* colon = findAny(p, stop, ":");
      if (colon < stop) {
        // A second colon in the userinfo is refused.
        if (findAny(colon + 1, stop, ":") < stop) throw EndpointInvalid("io_error_endpoint_general");
        plat::String password = unescapeRange(colon + 1, stop, false);
        uri.password.assign(password.str());
        // The temporary with the unescaped password is zeroed once its text has been copied into
        // uri.password.
        plat::secureZero(password.get(), password.length());
      }
      // With no colon, colon equals stop, so the whole userinfo is the user and the password keeps
      // its default.
      uri.user = unescapeRange(p, colon, false);
      p = stop + 1;
    }

    const char* from = p;
    if (*p == '[') {
      // For a bracketed host, the search for the endpoint's end starts at the closing "]"; a
      // missing "]" throws the bracket error.
      from = findAny(p, end, "]");
      if (from == end) throw EndpointInvalid("io_error_endpoint_bracket");
    }
    const char* endpointEnd = findAny(from, end, "/?#");
    // The endpoint keeps its brackets and port, for example "[::1]:443", and is left for
    // parseEndpointName to split.
    uri.endpoint.assign(p, int(endpointEnd - p));
    p = endpointEnd;

    uri.path.assign("");
    if (*p == '/') {
      while (*p == '/') p++;
      const char* pathEnd = findAny(p, end, "?#");
      uri.path.assign(p, int(pathEnd - p));
      p = pathEnd;
    }
    if (*p == '?') {
      const char* queryEnd = findAny(p + 1, end, "#");
      uri.query.assign(p + 1, int(queryEnd - p - 1));
      p = queryEnd;
    }
    if (*p == '#') uri.fragment.assign(p + 1);
  }
  *this = std::move(uri);
}

UriQueryMap parseUriQuery(const char* query, bool plusAsSpace) {
  UriQueryMap result;
  // A null or empty query gives an empty map.
  if (!query || !*query) return result;
  const char* end = query + strlen(query);
  for (const char* item = query;; ) {
    const char* itemEnd = findAny(item, end, "&;");
    const char* eq = findAny(item, itemEnd, "=");
    // Each item needs a non-empty name and a "=", so a trailing "&" (an empty item) throws, while
    // "b=" gives an empty value.
    if (eq == itemEnd || eq == item) throw EndpointInvalid("io_error_endpoint_general");
    plat::String name = unescapeRange(item, eq, plusAsSpace);
    plat::String value = unescapeRange(eq + 1, itemEnd, plusAsSpace);
    // Duplicate names throw; they are compared after unescaping, so "a=1&%61=2" throws.
    if (!result.emplace(name.str(), std::move(value)).second)
      throw EndpointInvalid("io_error_endpoint_general");
    // The loop ends only after the item that reaches the end of the query.
    if (itemEnd == end) break;
    item = itemEnd + 1;
  }
  return result;
}

plat::String makeUriPathQuery(const char* path, const char* query) {
  plat::DString out;
  appendPath(out, path);
  if (query && *query) {
    out.append("?");
    out.append(query);
  }
  return plat::String::adopt(out.release());
}

plat::String makeUriPathQuery(const char* path, const UriQueryMap& query) {
  plat::DString out;
  appendPath(out, path);
  // The first item is preceded by "?" and every later one by "&"; an empty map writes only the
  // path.
  const char* separator = "?";
  for (const auto& item : query) {
    out.append(separator);
    separator = "&";
    out.append(uriEscape(item.first.c_str(), true).str());
    // A null value writes the name alone, without "=".
    if (!item.second.isNull()) {
      out.append("=");
      out.append(uriEscape(item.second.str(), true).str());
    }
  }
  return plat::String::adopt(out.release());
}

plat::String uriEscape(const char* text, bool escapeNonAscii) {
  plat::DString out;
  for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; p++) {
    // Only letters, digits and "*-._" are kept, plus bytes from 0x80 up when escapeNonAscii is
    // false; "a b" becomes "a%20b".
    bool keep = isAsciiAlpha(char(*p)) || isAsciiDigit(char(*p)) || strchr("*-._", *p) ||
                (*p >= 0x80 && !escapeNonAscii);
    if (keep)
      out.append((const char*)p, 1);
    else
      out.appendf("%%%.2X", *p);
  }
  return plat::String::adopt(out.release());
}

plat::String uriUnescape(const char* text, bool plusAsSpace) {
  std::string bytes;
  for (const char* p = text ? text : ""; *p; p++) {
    if (*p == '%') {
      // p[1] is tested before p[2] is read, so a "%" near the end never reads past the terminator;
      // "%4" and "%zz" both throw.
      int high = p[1] ? hexValue(p[1]) : -1;
      int low = high >= 0 && p[2] ? hexValue(p[2]) : -1;
      if (low < 0) throw EndpointInvalid("io_error_endpoint_badescape");
      bytes.push_back(char(high * 16 + low));
      // Steps over the two hex digits; the loop's increment steps past the last of them.
      p += 2;
    } else if (*p == '+' && plusAsSpace) {
      bytes.push_back(' ');
    } else {
      bytes.push_back(*p);
    }
  }
  // The decoded bytes, which may be any value, pass through plat::makeValidUtf8 before being
  // returned.
  return plat::makeValidUtf8(bytes.data(), bytes.data() + bytes.size());
}

}  // namespace io
