#include "tests/e2e/SecretScan.h"

#include <algorithm>
#include <cstring>

#include "tqcore/base/plat/Base64.h"

namespace e2e {

namespace {

// The text is looked at through windows of 8 bytes at every fourth byte:
// each run of at least 11 bytes (a piece, or a whole form that short)
// holds one of them whole, which the run's form has among its windows.
const size_t WindowLength = 8;
const size_t Stride = 4;
const size_t ShortestWindowed = WindowLength + Stride - 1;
const int FilterBits = 20;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowered(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

uint64_t windowAt(const char* p) {
  uint64_t key;
  memcpy(&key, p, WindowLength);
  return key;
}

// The eight bytes of a window with the ASCII capitals made small, all at
// once (bytes from 0x80 on are kept): the text is not copied to be scanned.
uint64_t loweredWindow(uint64_t bytes) {
  const uint64_t ones = 0x0101010101010101ull, high = ones * 0x80;
  uint64_t low7 = bytes & ~high;
  uint64_t atLeastA = low7 + ones * (0x80 - 'A');
  uint64_t aboveZ = low7 + ones * (0x7F - 'Z');
  uint64_t capital = atLeastA & ~aboveZ & ~bytes & high;
  return bytes | capital >> 2;
}

size_t filterSlot(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - FilterBits)); }

std::string encode(const std::string& bytes) {
  return plat::base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size())).str();
}

}  // namespace

SecretScan::SecretScan(const std::vector<Secret>& secrets, const std::vector<std::string>& users)
    : filter_(size_t(1) << (FilterBits - 6)) {
  for (size_t i = 0; i < secrets.size(); ++i) {
    names_.push_back(secrets[i].name);
    const std::string& value = secrets[i].value;
    if (value.empty()) continue;
    addForm(i, "", value);
    addBase64Forms(i, "in Base64", value);
    for (const std::string& user : users) addBase64Forms(i, "in Basic credentials", user + ":" + value);
  }
}

void SecretScan::addForm(size_t secret, const std::string& kind, const std::string& text) {
  std::string lower = lowered(text);
  for (const Form& f : forms_)
    if (f.secret == secret && f.text == lower) return;
  size_t form = forms_.size();
  forms_.push_back({secret, kind, lower});
  if (lower.size() < ShortestWindowed) {
    shortForms_.push_back(form);
    return;
  }
  for (size_t offset = 0; offset + WindowLength <= lower.size(); ++offset) {
    uint64_t key = windowAt(lower.data() + offset);
    windows_[key].push_back({form, offset});
    size_t slot = filterSlot(key);
    filter_[slot / 64] |= uint64_t(1) << (slot % 64);
  }
}

// Inside a longer Base64 text, plain's bytes may begin at any of the three
// places of a 3-byte group, and the characters that carry bits of the bytes
// around it differ with those bytes: what every such text holds is the
// characters made of plain's bits alone, one core for each place, in the
// standard and in the URL-safe alphabet.
void SecretScan::addBase64Forms(size_t secret, const std::string& kind, const std::string& plain) {
  for (size_t lead = 0; lead < 3; ++lead) {
    std::string bytes = std::string(lead, '\0') + plain;
    bytes.append((3 - bytes.size() % 3) % 3, '\0');
    std::string encoded = encode(bytes);
    size_t first = (8 * lead + 5) / 6;
    size_t end = 8 * (lead + plain.size()) / 6;
    if (end <= first) continue;
    std::string core = encoded.substr(first, end - first);
    addForm(secret, kind, core);
    std::replace(core.begin(), core.end(), '+', '-');
    std::replace(core.begin(), core.end(), '/', '_');
    addForm(secret, kind, core);
  }
}

size_t SecretScan::matchAround(const std::string& text, size_t at, const Window& w, size_t* start) const {
  const std::string& form = forms_[w.form].text;
  size_t before = 0;
  while (before < at && before < w.offset && lowerAscii(text[at - before - 1]) == form[w.offset - before - 1])
    ++before;
  size_t after = 0;
  size_t textRest = text.size() - at - WindowLength, formRest = form.size() - w.offset - WindowLength;
  while (after < textRest && after < formRest &&
         lowerAscii(text[at + WindowLength + after]) == form[w.offset + WindowLength + after])
    ++after;
  *start = at - before;
  return before + WindowLength + after;
}

std::vector<SecretScan::Hit> SecretScan::find(const std::string& text) const {
  std::vector<bool> seen(names_.size(), false);
  std::vector<Hit> hits;
  auto record = [&](const Form& form, size_t length, size_t start) {
    seen[form.secret] = true;
    std::string how = length == form.text.size() ? (form.kind.empty() ? "itself" : form.kind)
                                                 : (form.kind.empty() ? "a piece of it" : "a piece of it " + form.kind);
    hits.push_back({form.secret, how, start});
  };
  for (size_t at = 0; at + WindowLength <= text.size(); at += Stride) {
    uint64_t key = loweredWindow(windowAt(text.data() + at));
    size_t slot = filterSlot(key);
    if (!(filter_[slot / 64] >> (slot % 64) & 1)) continue;
    auto found = windows_.find(key);
    if (found == windows_.end()) continue;
    for (const Window& w : found->second) {
      const Form& form = forms_[w.form];
      if (seen[form.secret]) continue;
      size_t start = 0;
      size_t length = matchAround(text, at, w, &start);
      if (length >= std::min(PieceLength, form.text.size())) record(form, length, start);
    }
  }
  for (size_t index : shortForms_) {
    const Form& form = forms_[index];
    if (seen[form.secret]) continue;
    auto place = std::search(text.begin(), text.end(), form.text.begin(), form.text.end(),
                             [](char t, char f) { return lowerAscii(t) == f; });
    if (place != text.end()) record(form, form.text.size(), size_t(place - text.begin()));
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.secret < b.secret; });
  return hits;
}

}  // namespace e2e
