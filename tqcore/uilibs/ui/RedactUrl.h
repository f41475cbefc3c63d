// ui::redactUrl: a URL as the log may show it. The URLs the application is
// asked to open carry the sign-in state and tickets in their query, so the
// logged form keeps the scheme, host and path and the query's names, and
// replaces every query value, and a user name and password before the
// host, by "<redacted>":
//   ui::redactUrl("ploxa://signin/done?state=abc#x")  // "ploxa://signin/done?state=<redacted>"
#pragma once

#include <string>

namespace ui {

// Everything from the first "#" on is dropped; control characters before
// the query are written as "%XX"; in the query, characters of
// a name other than letters, digits and "-._~%+" become "_", and each item
// becomes "name=<redacted>", with or without a value before.
std::string redactUrl(const std::string& url);

}  // namespace ui
