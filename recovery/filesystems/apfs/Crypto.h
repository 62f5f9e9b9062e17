#pragma once

#include <cstddef>
#include <cstdint>

// The small cryptographic toolkit of the APFS encryption support: AES in its
// block modes, XTS, SHA-1/SHA-256, HMAC, PBKDF2 and the RFC 3394 key wrap.
// The ciphers and digests are libcrypto's; these classes fix the interfaces,
// byte orders and limits the key manager and the volume reads rely on. Key
// material is wiped on CleanUp and destruction.

struct evp_cipher_ctx_st;

class AES
{
public:
    enum Mode { AES_128 = 0, AES_192 = 1, AES_256 = 2 };

    AES();
    ~AES();
    AES(const AES&) = delete;
    AES& operator=(const AES&) = delete;

    void CleanUp();
    // 16, 24 or 32 key bytes by mode; clears the feedback register.
    void SetKey(const uint8_t* key, Mode mode);
    // 16 bytes, or null for zeros; restarts the stream position.
    void SetIV(const uint8_t* iv);

    // One 16-byte block; input and output may be the same block.
    void Encrypt(const uint8_t* in, uint8_t* out);
    void Decrypt(const uint8_t* in, uint8_t* out);
    // Whole blocks (the length a multiple of 16), each enciphered on its
    // own, in one call; input and output may be the same bytes.
    void EncryptBlocks(const uint8_t* in, uint8_t* out, size_t length);
    void DecryptBlocks(const uint8_t* in, uint8_t* out, size_t length);
    // Whole blocks (the length a multiple of 16), chained through the
    // feedback register so that a following call continues the chain.
    void EncryptCBC(const uint8_t* in, uint8_t* out, size_t length);
    void DecryptCBC(const uint8_t* in, uint8_t* out, size_t length);
    // Byte-granular 128-bit feedback modes; the position persists between calls.
    void EncryptCFB(const uint8_t* in, uint8_t* out, size_t length);
    void DecryptCFB(const uint8_t* in, uint8_t* out, size_t length);
    void CryptOFB(const uint8_t* in, uint8_t* out, size_t length);

    int Rounds() const { return m_nr; }

private:
    void Block(evp_cipher_ctx_st* ctx, const uint8_t* in, uint8_t* out);
    void Blocks(evp_cipher_ctx_st* ctx, const uint8_t* in, uint8_t* out, size_t length);

    evp_cipher_ctx_st* m_encrypt = nullptr;
    evp_cipher_ctx_st* m_decrypt = nullptr;
    uint8_t m_iv[16] = {};
    int m_ivPos = 0;
    int m_nk = 4;
    int m_nr = 10;
};

// XTS-AES-128 (IEEE 1619) over one data unit, without ciphertext stealing.
class AesXts
{
public:
    AesXts() = default;
    ~AesXts() = default;

    void CleanUp();
    // key1 the data key, key2 the tweak key, 16 bytes each.
    void SetKey(const uint8_t* key1, const uint8_t* key2);
    // `length` a multiple of 16; out may equal in.
    void Encrypt(uint8_t* out, const uint8_t* in, size_t length, uint64_t unit);
    void Decrypt(uint8_t* out, const uint8_t* in, size_t length, uint64_t unit);

    // One multiplication by the primitive element; tweak[0] the low half.
    static void MultiplyTweak(uint64_t* tweak);

private:
    void Crypt(uint8_t* out, const uint8_t* in, size_t length, uint64_t unit, bool encrypt);

    AES m_data;
    AES m_tweak;
};

struct evp_md_ctx_st;

class Sha1
{
public:
    Sha1();
    ~Sha1();
    Sha1(const Sha1&) = delete;
    Sha1& operator=(const Sha1&) = delete;
    void Init();
    void Update(const void* data, size_t length);
    // 20 bytes.
    void Final(uint8_t* digest);

private:
    evp_md_ctx_st* m_ctx;
};

class SHA256
{
public:
    SHA256();
    ~SHA256();
    SHA256(const SHA256&) = delete;
    SHA256& operator=(const SHA256&) = delete;
    void Init();
    void Update(const void* data, size_t length);
    // 32 bytes; the object is ready for a new message afterwards.
    void Final(uint8_t* digest);

private:
    evp_md_ctx_st* m_ctx;
};

void HMAC_SHA1(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t dataLength, uint8_t* mac);
void HMAC_SHA256(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t dataLength, uint8_t* mac);

// PBKDF2 (RFC 8018). An iteration count below 1 counts as 1. The salt and
// output limits of the callers' formats (SHA-1: salt and key at most 32
// bytes; SHA-256: salt at most 16, key at most 32) return false.
bool PBKDF2_HMAC_SHA1(const uint8_t* password, size_t passwordLength, const uint8_t* salt, size_t saltLength,
                      int iterations, uint8_t* key, size_t keyLength);
bool PBKDF2_HMAC_SHA256(const uint8_t* password, size_t passwordLength, const uint8_t* salt, size_t saltLength,
                        int iterations, uint8_t* key, size_t keyLength);

// RFC 3394 key wrap. `plainLength` is a multiple of 8; the wrapped form is
// 8 bytes longer and starts with the integrity value A, whose 8 bytes hold
// `iv` little-endian. Unwrap always writes the plain bytes, stores the final
// A when asked and is true when A is the RFC's default value.
void Rfc3394_KeyWrap(uint8_t* out, const uint8_t* plain, size_t plainLength, const uint8_t* kek, AES::Mode mode,
                     uint64_t iv = 0xA6A6A6A6A6A6A6A6ull);
bool Rfc3394_KeyUnwrap(uint8_t* out, const uint8_t* wrapped, size_t plainLength, const uint8_t* kek,
                       AES::Mode mode, uint64_t* finalIv = nullptr);
