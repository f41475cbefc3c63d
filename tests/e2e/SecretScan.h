// The search for planted secrets in a file's text (Stage::secretsInFiles):
// each value is looked for in every form in which a file may hold it, not
// only as its exact copy, ignoring case throughout: the value itself, its
// Base64 (standard or URL-safe alphabet, at any of the three alignments it
// can have inside a longer Base64 text) and its Basic credentials
// ("<user>:<value>" in Base64) for each user given. A form is found whole
// or by any piece of it of 12 characters (PieceLength), so that a value cut
// in two, split over two lines or cut short shows too while it keeps 12
// characters together.
//
//   e2e::SecretScan scan({{"the ticket", ticket}}, {"e2e"});
//   for (const e2e::SecretScan::Hit& hit : scan.find(content))
//     ADD_FAILURE() << "holds " << scan.name(hit.secret) << " (" << hit.how << ")";
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2e {

class SecretScan {
public:
  // The length of the pieces searched for.
  static constexpr size_t PieceLength = 12;

  struct Secret {
    std::string name, value;
  };
  // Where a secret was found: its index in the secrets given, in what form
  // ("itself", "a piece of it in Base64", "in Basic credentials", ...; never
  // the value) and the byte at which the form or piece begins.
  struct Hit {
    size_t secret;
    std::string how;
    size_t at;
  };

  // The needles of every form of secrets (empty values are left out), built
  // once for any number of texts; users are the user names that the secrets
  // may be paired with in Basic credentials.
  SecretScan(const std::vector<Secret>& secrets, const std::vector<std::string>& users);

  // Each secret that text holds in any form, once (its first place), in the
  // order of the secrets.
  std::vector<Hit> find(const std::string& text) const;

  const std::string& name(size_t secret) const { return names_[secret]; }

private:
  // One text to look for, lowercase: a form of a secret.
  struct Form {
    size_t secret;
    std::string kind;  // "", "in Base64", "in Basic credentials"
    std::string text;
  };
  // An 8-byte window of a form: the text scanned at every fourth byte
  // meets a window of each piece it holds.
  struct Window {
    size_t form;
    size_t offset;
  };

  void addForm(size_t secret, const std::string& kind, const std::string& text);
  void addBase64Forms(size_t secret, const std::string& kind, const std::string& plain);
  // The length of the match (ignoring case) of w's form around w, which
  // text holds at position at; where the match begins goes to start.
  size_t matchAround(const std::string& text, size_t at, const Window& w, size_t* start) const;

  std::vector<std::string> names_;
  std::vector<Form> forms_;
  std::unordered_map<uint64_t, std::vector<Window>> windows_;
  // A bit for each window's hash: most places of a text are passed over by
  // one test.
  std::vector<uint64_t> filter_;
  // Forms too short for windows, searched whole.
  std::vector<size_t> shortForms_;
};

}  // namespace e2e
