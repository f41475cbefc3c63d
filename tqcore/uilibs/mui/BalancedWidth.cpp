/*
 * Binary-searches between 1 and width for the narrowest width whose wrapped height is no more than
 * the height at width, relying on height never growing as width grows.
 */
#include "tqcore/uilibs/mui/BalancedWidth.h"

namespace mui {

int balancedWidth(int width, const std::function<int(int)>& heightAt) {
  if (width < 1) return width;
  int height = heightAt(width);
  int fits = width, narrower = 1;
  while (narrower < fits) {
    int middle = narrower + (fits - narrower) / 2;
    if (heightAt(middle) <= height) fits = middle;
    else narrower = middle + 1;
  }
  return fits;
}

}  // namespace mui
