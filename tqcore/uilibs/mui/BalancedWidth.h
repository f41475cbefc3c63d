// mui::balancedWidth: the width at which a wrapped text's lines come out
// even, so that no word is left alone on the last. The wizard's package
// and sign-in choice headings and the Cocoa check box's title are wrapped
// at it.
#pragma once

#include <functional>

namespace mui {

// The narrowest width, at most width, at which a text takes no more height
// than at width: heightAt(w) answers the text's height wrapped at w, which
// does not grow as w grows. A width below 1 is answered unchanged. Words of
// 50 px with 10 px spaces, two lines at 260 px (four words, then one):
//   balancedWidth(260, heightAt) is 170 (three words, then two)
int balancedWidth(int width, const std::function<int(int)>& heightAt);

}  // namespace mui
