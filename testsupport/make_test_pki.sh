#!/bin/sh
# Makes the keys and certificates of the crypto and TLS tests in directory $1
# with the openssl command line: nothing of it is committed. A marker file
# holding this script's checksum makes a second run over the same directory
# a no-op; callers serialise runs with flock.
set -eu
dir=$1
script=$(readlink -f "$0")
sum=$(cksum < "$script" | cut -d' ' -f1)
mkdir -p "$dir"
cd "$dir"
if [ -f done ] && [ "$(cat done)" = "$sum" ]; then
  exit 0
fi
rm -rf ./* 2>/dev/null || true

run() {
  out=$("$@" 2>&1) || { echo "make_test_pki: failed: $*" >&2; echo "$out" >&2; exit 1; }
}

cat > ext.cnf <<'CNF'
[req]
distinguished_name = dn
[dn]
[ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[leaf]
basicConstraints = CA:false
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth, clientAuth
subjectAltName = DNS:localhost, IP:127.0.0.1, IP:::1, email:admin@example.com, otherName:1.3.6.1.4.1.311.20.2.3;UTF8:user@example.com
crlDistributionPoints = URI:ldap://ldap.example.com/cn=crl, URI:http://crl.example.com/ca.crl
authorityInfoAccess = OCSP;URI:http://ocsp.example.com/, caIssuers;URI:http://ca.example.com/ca.crt
[other]
basicConstraints = CA:false
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:other.example
[client]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = clientAuth
[plain]
basicConstraints = CA:false
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1
[selfsigned]
basicConstraints = critical, CA:true
keyUsage = critical, digitalSignature, keyEncipherment, keyCertSign
subjectAltName = DNS:localhost, IP:127.0.0.1
[clientonly]
basicConstraints = CA:false
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = clientAuth
subjectAltName = DNS:localhost, IP:127.0.0.1
[clientca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
extendedKeyUsage = clientAuth
[reasons]
crlDistributionPoints = crldp
[crldp]
fullname = URI:http://crl.example.com/reasons.crl
reasons = keyCompromise
CNF

cat > bmp.cnf <<'CNF'
[req]
distinguished_name = dn
string_mask = default
utf8 = yes
[dn]
CNF

cat > ca.cnf <<'CNF'
[ca]
default_ca = tq
[tq]
dir = .
database = ./index.txt
new_certs_dir = ./issued
serial = ./serial
default_md = sha256
policy = any
unique_subject = no
email_in_dn = no
[any]
commonName = supplied
CNF
mkdir -p issued
: > index.txt
echo 1000 > serial

key() { run openssl genpkey -algorithm RSA -pkeyopt "rsa_keygen_bits:${2:-2048}" -out "$1"; }

# Keys of the crypto tests.
key rsa.pem
run openssl rsa -in rsa.pem -traditional -out rsa-trad.pem
run openssl pkey -in rsa.pem -pubout -out rsa-pub.pem
run openssl rsa -in rsa.pem -RSAPublicKey_out -out rsa-pub-pkcs1.pem
run openssl pkcs8 -topk8 -in rsa.pem -v2 des3 -passout pass:secret -out rsa-enc.pem
run openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.pem
run openssl ec -in ec.pem -out ec-trad.pem
run openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:secp256k1 -out ec-k1.pem

# A root, an intermediate and leaves under it.
key root.key
run openssl req -config ext.cnf -x509 -new -key root.key -subj "/CN=Test Root CA/O=Test" \
  -days 3650 -sha256 -extensions ca -out root.crt
key inter.key
run openssl req -config ext.cnf -new -key inter.key -subj "/CN=Test Intermediate CA/O=Test" \
  -out inter.csr
run openssl x509 -req -in inter.csr -CA root.crt -CAkey root.key -set_serial 2 -days 3650 \
  -sha256 -extfile ext.cnf -extensions ca -out inter.crt

leaf() {  # name subject extensions [signer] [extra x509 options]
  name=$1 subj=$2 ext=$3 signer=${4:-inter}
  shift 4 2>/dev/null || shift $#
  [ -f "$name.key" ] || key "$name.key"
  run openssl req -config ext.cnf -new -key "$name.key" -subj "$subj" -out "$name.csr"
  run openssl x509 -req -in "$name.csr" -CA "$signer.crt" -CAkey "$signer.key" \
    -set_serial "0x$(openssl rand -hex 8)" -days 825 -sha256 -extfile ext.cnf -extensions "$ext" \
    "$@" -out "$name.crt"
}
leaf leaf "/C=DE/O=Test Org/CN=localhost" leaf inter
leaf other "/CN=other.example" other inter
leaf client "/CN=Test Client" client root
leaf reasons "/CN=reasons" reasons root
leaf sha1 "/CN=localhost" plain inter -sha1
run openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out ecleaf.key
leaf ecleaf "/CN=localhost" plain inter
key weak.key 1024
leaf weak "/CN=localhost" plain inter
# Servers whose chains are trusted but not fit for a TLS server: a leaf for
# client authentication only, and a leaf under an intermediate restricted to
# client authentication.
leaf clientonly "/CN=localhost" clientonly inter
cat clientonly.crt inter.crt > clientonly-chain.crt
key clientca.key
run openssl req -config ext.cnf -new -key clientca.key -subj "/CN=Test Client CA/O=Test" \
  -out clientca.csr
run openssl x509 -req -in clientca.csr -CA root.crt -CAkey root.key -set_serial 3 -days 3650 \
  -sha256 -extfile ext.cnf -extensions clientca -out clientca.crt
leaf underclientca "/CN=localhost" plain clientca
cat underclientca.crt clientca.crt > underclientca-chain.crt
cat leaf.crt inter.crt > leaf-chain.crt
cat other.crt inter.crt > other-chain.crt
cat root.crt > bundle.crt

# Leaves outside their validity period, issued by the intermediate.
dated() {  # name start end
  key "$1.key"
  run openssl req -config ext.cnf -new -key "$1.key" -subj "/CN=localhost" -out "$1.csr"
  run openssl ca -batch -config ca.cnf -cert inter.crt -keyfile inter.key -notext \
    -startdate "$2" -enddate "$3" -extfile ext.cnf -extensions plain -in "$1.csr" -out "$1.crt"
  cat "$1.crt" inter.crt > "$1-chain.crt"
}
dated expired 20200101000000Z 20210101000000Z
dated future 20900101000000Z 20910101000000Z

# Self-signed certificates: a server and name-formatting cases.
key self.key
run openssl req -config ext.cnf -x509 -new -key self.key -subj "/CN=localhost" -days 825 \
  -sha256 -extensions selfsigned -out self.crt
run openssl req -config ext.cnf -x509 -new -key self.key -multivalue-rdn -days 825 -sha256 \
  -subj "/C=DE/O=#lead/OU= edge blanks /CN=a\, b+OU=x\"y;z<w>v\\\\u" -out names.crt
run openssl req -config bmp.cnf -x509 -new -key self.key -days 825 -sha256 \
  -subj "/CN=$(printf '\316\251')" -out bmp.crt

# A server certificate whose name holds a byte that is no UTF-8 (patched in
# after signing: the signature no longer holds, the name still parses).
run openssl req -config bmp.cnf -x509 -new -key self.key -subj "/CN=bad-utf8" -days 825 \
  -out badutf8-ok.crt
run openssl x509 -in badutf8-ok.crt -outform DER -out badutf8-ok.der
python3 -c "import sys; d = open(sys.argv[1], 'rb').read().replace(b'bad-utf8', b'bad\xffutf8'); \
open(sys.argv[2], 'wb').write(d)" badutf8-ok.der badutf8.der
run openssl x509 -inform DER -in badutf8.der -out badutf8.crt

echo "$sum" > done
