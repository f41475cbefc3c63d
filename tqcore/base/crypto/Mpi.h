// An mbedTLS big number that frees itself, for code that hands mbedTLS's
// own routines their number arguments.
#pragma once

#include <mbedtls/bignum.h>

namespace crypto {

struct Mpi {
  Mpi() { mbedtls_mpi_init(&n); }
  ~Mpi() { mbedtls_mpi_free(&n); }
  Mpi(const Mpi&) = delete;
  Mpi& operator=(const Mpi&) = delete;
  mbedtls_mpi n;
};

}  // namespace crypto
