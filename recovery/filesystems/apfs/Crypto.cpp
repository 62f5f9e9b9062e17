/*
 * Wraps libcrypto's AES, digests, HMAC and PBKDF2 and builds the chaining modes, XTS and RFC 3394
 * key wrapping on top of them. An AES object keeps one ECB context per direction plus the chaining
 * block that CBC, CFB and OFB carry from call to call. AesXts pairs two such objects, one for data
 * and one for tweaks, and the key wrap functions use a short-lived one. Cipher, digest and HMAC
 * failures show as zeroed output, while PBKDF2 and key unwrapping report theirs by return value.
 */
#include "recovery/filesystems/apfs/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <vector>

// ---------------------------------------------------------------- AES

AES::AES() = default;

AES::~AES()
{
    CleanUp();
}

void AES::CleanUp()
{
    // Freeing a context wipes its key schedule.
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
    // Null pointers make a second CleanUp harmless, and make later block calls yield zeros until a
    // new key is set.
    m_encrypt = m_decrypt = nullptr;
    OPENSSL_cleanse(m_iv, sizeof m_iv);
    m_ivPos = 0;
}

void AES::SetKey(const uint8_t* key, Mode mode)
{
    // This also clears the IV, so SetIV has to come after SetKey.
    CleanUp();
    const EVP_CIPHER* cipher = EVP_aes_128_ecb();
    m_nk = 4;
    if (mode == AES_192) {
        cipher = EVP_aes_192_ecb();
        m_nk = 6;
    } else if (mode == AES_256) {
        cipher = EVP_aes_256_ecb();
        m_nk = 8;
    }
    // Gives 10, 12 or 14 rounds for key lengths of 4, 6 or 8 words.
    m_nr = m_nk + 6;
    m_encrypt = EVP_CIPHER_CTX_new();
    m_decrypt = EVP_CIPHER_CTX_new();
    if (m_encrypt) {
        EVP_EncryptInit_ex(m_encrypt, cipher, nullptr, key, nullptr);
        EVP_CIPHER_CTX_set_padding(m_encrypt, 0);
    }
    if (m_decrypt) {
        EVP_DecryptInit_ex(m_decrypt, cipher, nullptr, key, nullptr);
        // With padding on, libcrypto would hold back the last block when deciphering, and the
        // length checks in Block and Blocks would fail.
        EVP_CIPHER_CTX_set_padding(m_decrypt, 0);
    }
}

void AES::SetIV(const uint8_t* iv)
{
    // A null `iv` stands for sixteen zero bytes.
    if (iv)
        memcpy(m_iv, iv, sizeof m_iv);
    else
        memset(m_iv, 0, sizeof m_iv);
    m_ivPos = 0;
}

void AES::Block(evp_cipher_ctx_st* ctx, const uint8_t* in, uint8_t* out)
{
    // The result is built in a local block, so `in` and `out` may be the same, as the chaining
    // modes need for m_iv.
    uint8_t block[16];
    int produced = 0;
    // Without a key nothing is enciphered: the output is zeros, never the input.
    if (!ctx || EVP_CipherUpdate(ctx, block, &produced, in, 16) != 1 || produced != 16)
        memset(block, 0, sizeof block);
    memcpy(out, block, 16);
    OPENSSL_cleanse(block, sizeof block);
}

void AES::Encrypt(const uint8_t* in, uint8_t* out)
{
    Block(m_encrypt, in, out);
}

void AES::Decrypt(const uint8_t* in, uint8_t* out)
{
    Block(m_decrypt, in, out);
}

void AES::Blocks(evp_cipher_ctx_st* ctx, const uint8_t* in, uint8_t* out, size_t length)
{
    // `length` must be a multiple of 16. With 20, libcrypto returns 16 bytes, the whole output is
    // zeroed, and the 4 bytes left in the context would run into the next call.
    int produced = 0;
    // As for one block: without a key the output is zeros. libcrypto takes
    // the output in place of the input.
    if (!ctx || EVP_CipherUpdate(ctx, out, &produced, in, static_cast<int>(length)) != 1
        || produced != static_cast<int>(length))
        memset(out, 0, length);
}

void AES::EncryptBlocks(const uint8_t* in, uint8_t* out, size_t length)
{
    Blocks(m_encrypt, in, out, length);
}

void AES::DecryptBlocks(const uint8_t* in, uint8_t* out, size_t length)
{
    Blocks(m_decrypt, in, out, length);
}

void AES::EncryptCBC(const uint8_t* in, uint8_t* out, size_t length)
{
    // Only whole blocks are handled: a length of 40 writes 32 bytes and leaves the last 8 of `out`
    // alone. m_iv ends as the last cipher block, so a message can be continued in another call.
    for (size_t at = 0; at + 16 <= length; at += 16) {
        for (int i = 0; i < 16; ++i)
            m_iv[i] ^= in[at + i];
        Encrypt(m_iv, m_iv);
        memcpy(out + at, m_iv, 16);
    }
}

void AES::DecryptCBC(const uint8_t* in, uint8_t* out, size_t length)
{
    uint8_t saved[16];
    for (size_t at = 0; at + 16 <= length; at += 16) {
        // Kept because `out` may overwrite `in`, and this cipher block is what the next one is
        // chained to.
        memcpy(saved, in + at, 16);
        Decrypt(saved, out + at);
        for (int i = 0; i < 16; ++i)
            out[at + i] ^= m_iv[i];
        memcpy(m_iv, saved, 16);
    }
}

void AES::EncryptCFB(const uint8_t* in, uint8_t* out, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // One encryption yields 16 keystream bytes; m_ivPos remembers how many are used, so calls
        // may split a message at any byte.
        if (m_ivPos == 0)
            Encrypt(m_iv, m_iv);
        out[i] = static_cast<uint8_t>(in[i] ^ m_iv[m_ivPos]);
        // Cipher bytes replace the spent keystream, so after 16 bytes m_iv is the full cipher
        // block to encrypt next.
        m_iv[m_ivPos] = out[i];
        m_ivPos = (m_ivPos + 1) & 15;
    }
}

void AES::DecryptCFB(const uint8_t* in, uint8_t* out, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // CFB uses the encrypting direction for deciphering too; both sides must produce the same
        // keystream.
        if (m_ivPos == 0)
            Encrypt(m_iv, m_iv);
        // Read first, because writing out[i] would destroy it when working in place.
        const uint8_t cipherByte = in[i];
        out[i] = static_cast<uint8_t>(cipherByte ^ m_iv[m_ivPos]);
        m_iv[m_ivPos] = cipherByte;
        m_ivPos = (m_ivPos + 1) & 15;
    }
}

// The keystream never depends on the data, so the same call enciphers and deciphers. Both sides
// must start from the same key and IV.
void AES::CryptOFB(const uint8_t* in, uint8_t* out, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (m_ivPos == 0)
            Encrypt(m_iv, m_iv);
        out[i] = static_cast<uint8_t>(in[i] ^ m_iv[m_ivPos]);
        m_ivPos = (m_ivPos + 1) & 15;
    }
}

// ---------------------------------------------------------------- XTS

void AesXts::CleanUp()
{
    m_data.CleanUp();
    m_tweak.CleanUp();
}

void AesXts::SetKey(const uint8_t* key1, const uint8_t* key2)
{
    // Built from two ECB ciphers rather than libcrypto's XTS, which refuses
    // equal key halves: keybags are enciphered with data key = tweak key.
    m_data.SetKey(key1, AES::AES_128);
    // Each key is 16 bytes long.
    m_tweak.SetKey(key2, AES::AES_128);
}

// Doubles the tweak in GF(2^128), with tweak[0] as the low half. A bit shifted out at the top
// comes back as 0x87: {0, 0x8000000000000000} becomes {0x87, 0}. The high half is shifted first
// because it needs the old top bit of the low half.
void AesXts::MultiplyTweak(uint64_t* tweak)
{
    const uint64_t carry = tweak[1] >> 63;
    tweak[1] = (tweak[1] << 1) | (tweak[0] >> 63);
    tweak[0] = (tweak[0] << 1) ^ (carry ? 0x87u : 0u);
}

namespace {

void StoreLE64(uint8_t* to, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        to[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t LoadLE64At(const uint8_t* from)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | from[i];
    return value;
}

// out = a ^ b over `length` bytes, a multiple of 8, eight bytes at a time.
void XorWords(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t length)
{
    // A length that is not a multiple of 8 would run past the end of the buffers.
    for (size_t at = 0; at < length; at += 8) {
        uint64_t x;
        uint64_t y;
        // memcpy, because the caller's buffers need not be aligned for 64-bit access.
        memcpy(&x, a + at, 8);
        memcpy(&y, b + at, 8);
        x ^= y;
        memcpy(out + at, &x, 8);
    }
}

} // namespace

void AesXts::Crypt(uint8_t* out, const uint8_t* in, size_t length, uint64_t unit, bool encrypt)
{
    uint8_t block[16] = {};
    StoreLE64(block, unit);
    // The tweak is encrypted in both directions; only the data cipher reverses. Deciphering
    // therefore needs the same `unit` number that was used for enciphering.
    m_tweak.Encrypt(block, block);
    uint64_t tweak[2] = {LoadLE64At(block), LoadLE64At(block + 8)};
    // The blocks of a 512-byte unit go through the cipher in one call, not
    // one call each: the calls and the bytewise XOR around them took most of
    // the time of a scan of an encrypted volume.
    constexpr size_t kChunk = 512;
    uint8_t tweaks[kChunk];
    uint8_t work[kChunk];
    // There is no ciphertext stealing: of 1000 bytes 992 are processed, and the last 8 of `out`
    // are not written.
    const size_t whole = length / 16 * 16;
    // The tweak carries on from chunk to chunk, so a longer `length` is still one unit: 992 bytes
    // go through as 512 and 480.
    for (size_t at = 0; at < whole; at += kChunk) {
        const size_t bytes = whole - at < kChunk ? whole - at : kChunk;
        for (size_t i = 0; i < bytes; i += 16) {
            StoreLE64(tweaks + i, tweak[0]);
            StoreLE64(tweaks + i + 8, tweak[1]);
            MultiplyTweak(tweak);
        }
        // The chunk is read in full before any of it is written, so `out` may be `in`.
        XorWords(work, in + at, tweaks, bytes);
        if (encrypt)
            m_data.EncryptBlocks(work, work, bytes);
        else
            m_data.DecryptBlocks(work, work, bytes);
        XorWords(out + at, work, tweaks, bytes);
    }
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(tweaks, sizeof tweaks);
    OPENSSL_cleanse(work, sizeof work);
    OPENSSL_cleanse(tweak, sizeof tweak);
}

void AesXts::Encrypt(uint8_t* out, const uint8_t* in, size_t length, uint64_t unit)
{
    Crypt(out, in, length, unit, true);
}

void AesXts::Decrypt(uint8_t* out, const uint8_t* in, size_t length, uint64_t unit)
{
    Crypt(out, in, length, unit, false);
}

// ---------------------------------------------------------------- digests

Sha1::Sha1() : m_ctx(EVP_MD_CTX_new())
{
    Init();
}

Sha1::~Sha1()
{
    EVP_MD_CTX_free(m_ctx);
}

void Sha1::Init()
{
    // If the context could not be allocated, Init and Update do nothing and Final delivers zeros.
    if (m_ctx)
        EVP_DigestInit_ex(m_ctx, EVP_sha1(), nullptr);
}

void Sha1::Update(const void* data, size_t length)
{
    if (m_ctx)
        EVP_DigestUpdate(m_ctx, data, length);
}

void Sha1::Final(uint8_t* digest)
{
    unsigned int size = 0;
    if (!m_ctx || EVP_DigestFinal_ex(m_ctx, digest, &size) != 1)
        memset(digest, 0, 20);
    // Starts the next message, so the object can be used again without calling Init.
    Init();
}

SHA256::SHA256() : m_ctx(EVP_MD_CTX_new())
{
    Init();
}

SHA256::~SHA256()
{
    EVP_MD_CTX_free(m_ctx);
}

void SHA256::Init()
{
    if (m_ctx)
        EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr);
}

void SHA256::Update(const void* data, size_t length)
{
    if (m_ctx)
        EVP_DigestUpdate(m_ctx, data, length);
}

// Writes 32 bytes to `digest`, then restarts as Sha1 does.
void SHA256::Final(uint8_t* digest)
{
    unsigned int size = 0;
    if (!m_ctx || EVP_DigestFinal_ex(m_ctx, digest, &size) != 1)
        memset(digest, 0, 32);
    Init();
}

// ---------------------------------------------------------------- HMAC, PBKDF2

namespace {

void Hmac(const EVP_MD* md, size_t macLength, const uint8_t* key, size_t keyLength, const uint8_t* data,
          size_t dataLength, uint8_t* mac)
{
    // Empty input may come with a null pointer; libcrypto is given a real address instead.
    static const uint8_t kNoBytes[1] = {0};
    unsigned int size = 0;
    if (!HMAC(md, keyLength ? key : kNoBytes, static_cast<int>(keyLength), dataLength ? data : kNoBytes,
              dataLength, mac, &size))
        memset(mac, 0, macLength);
}

bool Pbkdf2(const EVP_MD* md, const uint8_t* password, size_t passwordLength, const uint8_t* salt,
            size_t saltLength, int iterations, uint8_t* key, size_t keyLength)
{
    // Asking for no bytes counts as success and leaves `key` alone.
    if (keyLength == 0)
        return true;
    static const char kNoBytes[1] = {0};
    const char* pass = passwordLength ? reinterpret_cast<const char*>(password) : kNoBytes;
    const uint8_t* saltBytes = saltLength ? salt : reinterpret_cast<const uint8_t*>(kNoBytes);
    // An iteration count of zero or less is run as one.
    return PKCS5_PBKDF2_HMAC(pass, static_cast<int>(passwordLength), saltBytes, static_cast<int>(saltLength),
                             iterations < 1 ? 1 : iterations, md, static_cast<int>(keyLength), key)
           == 1;
}

} // namespace

void HMAC_SHA1(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t dataLength, uint8_t* mac)
{
    Hmac(EVP_sha1(), 20, key, keyLength, data, dataLength, mac);
}

void HMAC_SHA256(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t dataLength, uint8_t* mac)
{
    Hmac(EVP_sha256(), 32, key, keyLength, data, dataLength, mac);
}

bool PBKDF2_HMAC_SHA1(const uint8_t* password, size_t passwordLength, const uint8_t* salt, size_t saltLength,
                      int iterations, uint8_t* key, size_t keyLength)
{
    // Longer salts or keys are refused before anything is written to `key`; the limits are 32
    // bytes each.
    if (saltLength > 0x20 || keyLength > 0x20)
        return false;
    return Pbkdf2(EVP_sha1(), password, passwordLength, salt, saltLength, iterations, key, keyLength);
}

bool PBKDF2_HMAC_SHA256(const uint8_t* password, size_t passwordLength, const uint8_t* salt, size_t saltLength,
                        int iterations, uint8_t* key, size_t keyLength)
{
    // The salt limit is 16 bytes here, half that of the SHA-1 variant.
    if (saltLength > 0x10 || keyLength > 0x20)
        return false;
    return Pbkdf2(EVP_sha256(), password, passwordLength, salt, saltLength, iterations, key, keyLength);
}

// ---------------------------------------------------------------- RFC 3394

void Rfc3394_KeyWrap(uint8_t* out, const uint8_t* plain, size_t plainLength, const uint8_t* kek, AES::Mode mode,
                     uint64_t iv)
{
    // The key is handled as n 8-byte words, and `out` must hold one word more than `plain` for the
    // check value.
    const size_t n = plainLength / 8;
    AES aes;
    aes.SetKey(kek, mode);
    uint8_t a[8];
    // The IV goes in low byte first, and unwrapping reads it back the same way. The order makes no
    // difference to the default, whose bytes are all equal.
    StoreLE64(a, iv);
    // memmove lets `out` and `plain` overlap.
    memmove(out + 8, plain, n * 8);
    uint8_t b[16];
    for (size_t j = 0; j < 6 && n > 0; ++j) {
        for (size_t i = 1; i <= n; ++i) {
            memcpy(b, a, 8);
            memcpy(b + 8, out + 8 * i, 8);
            aes.Encrypt(b, b);
            // The step counter runs from 1 to 6n, so to 24 for a 32-byte key, and is mixed into
            // the check value high byte first.
            const uint64_t t = n * j + i;
            for (int k = 0; k < 8; ++k)
                a[k] = static_cast<uint8_t>(b[k] ^ (t >> (56 - 8 * k)));
            memcpy(out + 8 * i, b + 8, 8);
        }
    }
    memcpy(out, a, 8);
    OPENSSL_cleanse(b, sizeof b);
}

bool Rfc3394_KeyUnwrap(uint8_t* out, const uint8_t* wrapped, size_t plainLength, const uint8_t* kek,
                       AES::Mode mode, uint64_t* finalIv)
{
    const size_t n = plainLength / 8;
    uint8_t a[8];
    memcpy(a, wrapped, 8);
    if (n > 0) {
        AES aes;
        aes.SetKey(kek, mode);
        // The work is done on a copy, so `out` may overlap `wrapped`.
        std::vector<uint8_t> r(wrapped + 8, wrapped + 8 + n * 8);
        uint8_t b[16];
        // Wrapping is undone in reverse: rounds 5 to 0, words n to 1, so the counter falls from 6n
        // to 1. The test comes before the decrement, which stops the unsigned `j` at zero.
        for (size_t j = 6; j-- > 0;) {
            for (size_t i = n; i >= 1; --i) {
                const uint64_t t = n * j + i;
                for (int k = 0; k < 8; ++k)
                    b[k] = static_cast<uint8_t>(a[k] ^ (t >> (56 - 8 * k)));
                memcpy(b + 8, &r[8 * (i - 1)], 8);
                aes.Decrypt(b, b);
                memcpy(a, b, 8);
                memcpy(&r[8 * (i - 1)], b + 8, 8);
            }
        }
        // Written before the check value is compared, so `out` is filled even when the result is
        // false; callers must go by the return value.
        memcpy(out, r.data(), n * 8);
        OPENSSL_cleanse(r.data(), r.size());
        OPENSSL_cleanse(b, sizeof b);
    }
    const uint64_t value = LoadLE64At(a);
    if (finalIv)
        *finalIv = value;
    // The default IV of RFC 3394: a wrong `kek` or damaged input almost surely ends in another
    // value. Data wrapped with a different `iv` also returns false and has to be judged by
    // `finalIv`.
    return value == 0xA6A6A6A6A6A6A6A6ull;
}
