/*
 * Runs the AES modes, AES-XTS, the SHA digests, HMAC, PBKDF2 and RFC 3394 key wrap against known
 * answers, and XTS also against libcrypto. Inputs are mostly written as hex text, turned into
 * bytes by Hex, and results go back through ToHex so that a mismatch prints readably. Where the
 * primitive can be reversed, the output is decrypted or unwrapped again, often in the same buffer.
 * Objects that carry state between calls depend on order: SetKey comes first, SetIV restarts a
 * chained message, and Final closes a digest before the next one begins.
 */
#include "recovery/filesystems/apfs/Crypto.h"

#include <openssl/evp.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Reads two digits per byte and drops an odd last digit, so "abc" gives the single byte 0xab.
// std::stoi throws on a pair that does not start with a number, which fails the test.
std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty string.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Gives lower-case digits, high half of the byte first, so 0xc4 becomes "c4". The expected strings
// are compared as text and have to be written the same way.
std::string ToHex(const uint8_t* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string ToHex(const std::vector<uint8_t>& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}

// Takes the characters without the terminating zero, which would otherwise become part of an HMAC
// key.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// FIPS-197 appendix C: one plaintext under the three key sizes, in place too.
TEST(Crypto, AesFips197)
{
    const struct
    {
        const char* key;
        AES::Mode mode;
        const char* cipher;
        // The round count follows from the key length: 10, 12 and 14 for 16, 24 and 32 bytes.
        int rounds;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", AES::AES_128, "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", AES::AES_192, "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", AES::AES_256,
         "8ea2b7ca516745bfeafc49904b496089", 14},
    };
    for (const auto& c : cases) {
        AES aes;
        // The vector made by Hex is gone at the end of this statement, so SetKey must have taken
        // what it needs from the key before it returns.
        aes.SetKey(Hex(c.key).data(), c.mode);
        EXPECT_EQ(aes.Rounds(), c.rounds);
        std::vector<uint8_t> block = Hex("00112233445566778899aabbccddeeff");
        uint8_t out[16];
        aes.Encrypt(block.data(), out);
        EXPECT_EQ(ToHex(out, 16), c.cipher) << c.key;
        // Source and destination are the same buffer here. The block then holds the cipher text,
        // which is the input the Decrypt below relies on.
        aes.Encrypt(block.data(), block.data());
        EXPECT_EQ(ToHex(block), c.cipher);
        aes.Decrypt(block.data(), block.data());
        EXPECT_EQ(ToHex(block), "00112233445566778899aabbccddeeff");
    }
}

// SP 800-38A vectors for CBC, CFB-128 and OFB, the message fed in two calls
// split at an odd byte count.
TEST(Crypto, AesFeedbackModesContinueAcrossCalls)
{
    const std::vector<uint8_t> key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::vector<uint8_t> iv = Hex("000102030405060708090a0b0c0d0e0f");
    const std::vector<uint8_t> plain =
        Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    // One object with one key serves the three modes; only SetIV separates one message from the
    // next.
    AES aes;
    aes.SetKey(key.data(), AES::AES_128);

    std::vector<uint8_t> out(plain.size());
    aes.SetIV(iv.data());
    // CBC is fed in whole blocks, 16 bytes and 16 bytes. There is no SetIV in between, so the
    // second call has to chain from the last cipher block of the first; starting again from the IV
    // would spoil the second half of the result.
    aes.EncryptCBC(plain.data(), out.data(), 16);
    aes.EncryptCBC(plain.data() + 16, out.data() + 16, 16);
    EXPECT_EQ(ToHex(out), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    aes.SetIV(iv.data());
    // Decrypting in place overwrites each cipher block with its plain text, although the following
    // block still needs that cipher block for its XOR. The implementation has to keep a copy, and
    // this call over two blocks shows that it does.
    aes.DecryptCBC(out.data(), out.data(), out.size());
    EXPECT_EQ(out, plain);

    const struct
    {
        const char* name;
        const char* cipher;
        // Member pointers let one loop run both modes. OFB has the same function in both columns
        // because it XORs the data with a key stream that does not depend on the data, so applying
        // it twice restores the input.
        void (AES::*encrypt)(const uint8_t*, uint8_t*, size_t);
        void (AES::*decrypt)(const uint8_t*, uint8_t*, size_t);
    } modes[] = {
        {"CFB", "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b", &AES::EncryptCFB,
         &AES::DecryptCFB},
        {"OFB", "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825", &AES::CryptOFB,
         &AES::CryptOFB},
    };
    // The two cipher texts agree in their first 16 bytes, as both modes start by encrypting the
    // IV. They part in the second block, where CFB feeds back cipher text and OFB feeds back the
    // key stream.
    for (const auto& m : modes) {
        aes.SetIV(iv.data());
        (aes.*m.encrypt)(plain.data(), out.data(), 7);
        (aes.*m.encrypt)(plain.data() + 7, out.data() + 7, plain.size() - 7);
        // The calls above take 7 and then 25 bytes. The second must first use up the 9 key stream
        // bytes left from block one, so the position inside the block has to survive between
        // calls.
        EXPECT_EQ(ToHex(out), m.cipher) << m.name;
        std::vector<uint8_t> back(out.size());
        // Decryption starts from the same IV but is split at 19, so it resumes 3 bytes into the
        // second block. The result must not depend on where either side was split.
        aes.SetIV(iv.data());
        (aes.*m.decrypt)(out.data(), back.data(), 19);
        (aes.*m.decrypt)(out.data() + 19, back.data() + 19, out.size() - 19);
        EXPECT_EQ(back, plain) << m.name;
    }
}

// XTS-AES-128 as libcrypto computes it for one data unit.
std::vector<uint8_t> ReferenceXts(const std::vector<uint8_t>& key, uint64_t unit, const std::vector<uint8_t>& plain)
{
    // The tweak input is the unit number in little-endian order with the upper eight bytes left
    // zero. Unit 0x100000000, for example, sets only iv[4] to 1.
    uint8_t iv[16] = {};
    for (int i = 0; i < 8; ++i)
        iv[i] = static_cast<uint8_t>(unit >> (8 * i));
    std::vector<uint8_t> out(plain.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    // The key is 32 bytes, the data key followed by the tweak key. EXPECT is used because the
    // ASSERT macros need a function that returns void, so after a failure the function still runs
    // on and returns its buffer.
    EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_xts(), nullptr, key.data(), iv), 1);
    // libcrypto treats the input of one update call as one data unit, so the buffer must go in
    // whole. XTS holds no bytes back for padding, and the output is complete without a final call.
    EXPECT_EQ(EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size())), 1);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// IEEE 1619 vectors, then 512-byte units (the unit of every volume read)
// against libcrypto's own XTS, unit numbers above 2^32 included.
TEST(Crypto, AesXtsVectorsAndSectorUnits)
{
    const struct
    {
        const char* key1;
        const char* key2;
        uint64_t unit;
        std::vector<uint8_t> plain;
        const char* cipherPrefix;
    } cases[] = {
        {"00000000000000000000000000000000", "00000000000000000000000000000000", 0, std::vector<uint8_t>(32),
         "917cf69ebd68b2ec9b9fe9a3eadda692cd43d2f59598ed858c02c2652fbf922e"},
        {"11111111111111111111111111111111", "22222222222222222222222222222222", 0x3333333333,
         std::vector<uint8_t>(32, 0x44), "c454185e6a16936e39334038acef838bfb186fff7480adc4289382ecd6d394f0"},
        {"fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0", "22222222222222222222222222222222", 0x3333333333,
         std::vector<uint8_t>(32, 0x44), "af85336b597afc1a900b2eb21ec949d292df4c047e0b21532186a5971a227a89"},
    };
    for (const auto& c : cases) {
        AesXts xts;
        xts.SetKey(Hex(c.key1).data(), Hex(c.key2).data());
        std::vector<uint8_t> out(c.plain.size());
        // The destination comes first here, unlike the AES calls above, which take the source
        // first.
        xts.Encrypt(out.data(), c.plain.data(), out.size(), c.unit);
        EXPECT_EQ(ToHex(out), c.cipherPrefix);
        xts.Decrypt(out.data(), out.data(), out.size(), c.unit);
        EXPECT_EQ(out, c.plain);
    }

    std::vector<uint8_t> plain(512);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i);
    // The two literals join into 64 digits, 32 bytes. AesXts gets them as two pointers 16 bytes
    // apart, ReferenceXts as one key.
    const std::vector<uint8_t> key = Hex("27182818284590452353602874713526" "31415926535897932384626433832795");
    AesXts xts;
    xts.SetKey(key.data(), key.data() + 16);
    // 0x100000000 has 32 zero low bits. If the unit number were cut to 32 bits anywhere, this unit
    // would encrypt like unit 0 and differ from the reference.
    for (uint64_t unit : {0ull, 1ull, 0xFFull, 0x100000000ull, 0x123456789ABCDEull}) {
        std::vector<uint8_t> out(512);
        xts.Encrypt(out.data(), plain.data(), out.size(), unit);
        EXPECT_EQ(out, ReferenceXts(key, unit, plain)) << unit;
        // Only unit 0 also has a fixed answer, checked over its first 32 bytes; this keeps one
        // result independent of libcrypto.
        if (unit == 0) {
            EXPECT_EQ(ToHex(out.data(), 32), "27a7479befa1d476489f308cd4cfa6e2a96e4bbe3208ff25287dd3819616e89c");
        }
        xts.Decrypt(out.data(), out.data(), out.size(), unit);
        EXPECT_EQ(out, plain) << unit;
    }

    // Equal halves, as keybags use them, decrypt what they encrypt.
    AesXts same;
    // Both pointers name the same 16 bytes, so data key and tweak key are equal.
    same.SetKey(key.data(), key.data());
    std::vector<uint8_t> out(512);
    same.Encrypt(out.data(), plain.data(), out.size(), 77);
    // Checked before the in-place decryption, since a cipher that did nothing would also pass the
    // round trip.
    EXPECT_NE(out, plain);
    same.Decrypt(out.data(), out.data(), out.size(), 77);
    EXPECT_EQ(out, plain);
}

// Doubles a 128-bit value whose low word is tweak[0]. The low word 0x8000000000000001 shifts to 2
// and its top bit moves into the high word, which becomes 1. The high word's own top bit falls out
// of the 128 bits and returns as 0x87 XORed into the lowest byte, giving 2 ^ 0x87 = 0x85.
TEST(Crypto, MultiplyTweakCarriesIntoByteZero)
{
    uint64_t tweak[2] = {0x8000000000000001ull, 0x8000000000000000ull};
    AesXts::MultiplyTweak(tweak);
    EXPECT_EQ(tweak[0], 0x0000000000000002ull ^ 0x87u);
    EXPECT_EQ(tweak[1], 0x0000000000000001ull);
}

// FIPS 180-4 digests over lengths around the padding boundary, whole and in
// several pieces; the digest object is ready for a new message afterwards.
TEST(Crypto, ShaDigests)
{
    // Padding adds one byte and an 8-byte length, so 55 characters just fill a 64-byte block (55 +
    // 1 + 8) and 56 need a second one. 119 is the same limit one block later.
    const struct
    {
        std::string message;
        const char* sha1;
        const char* sha256;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a",
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699",
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5",
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d",
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56",
         "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Created once for all the messages and piece sizes. Final must therefore reset the state, or
    // bytes of one message would leak into the next digest.
    Sha1 sha1;
    SHA256 sha256;
    for (const auto& c : cases) {
        // The first size exceeds the message, which then goes in as one call. 13 does not divide
        // 64, so pieces straddle block ends, while 64 feeds whole blocks. The empty message never
        // enters the inner loop and reaches Final without an Update.
        for (size_t piece : {c.message.size() + 1, size_t{1}, size_t{13}, size_t{64}}) {
            // Fed byte by byte, the longest message would need a million calls to each digest.
            if (piece == 1 && c.message.size() > 1000)
                continue;
            for (size_t at = 0; at < c.message.size(); at += piece) {
                // The last piece may be shorter: 55 characters by 13 are four full pieces and one
                // of 3.
                const size_t n = std::min(piece, c.message.size() - at);
                sha1.Update(c.message.data() + at, n);
                sha256.Update(c.message.data() + at, n);
            }
            uint8_t d1[20];
            uint8_t d256[32];
            sha1.Final(d1);
            sha256.Final(d256);
            EXPECT_EQ(ToHex(d1, 20), c.sha1) << c.message.size() << " by " << piece;
            EXPECT_EQ(ToHex(d256, 32), c.sha256) << c.message.size() << " by " << piece;
        }
    }
}

// RFC 2202 and RFC 4231; keys of 64 bytes are taken as they are, longer
// ones by their digest.
TEST(Crypto, HmacVectors)
{
    const std::string longData = "Test Using Larger Than Block-Size Key - Hash Key First";
    const struct
    {
        std::vector<uint8_t> key;
        std::string data;
        // A null pointer here or in the next field means the case has no expected value for that
        // hash and skips it.
        const char* sha1;
        const char* sha256;
    } cases[] = {
        {std::vector<uint8_t>(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {Bytes("Jefe"), "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::vector<uint8_t>(80, 0xaa), longData, "aa4ae5e15272d00e95705637ce8a3b55ed402112", nullptr},
        {std::vector<uint8_t>(131, 0xaa), longData, nullptr,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases) {
        const auto* data = reinterpret_cast<const uint8_t*>(c.data.data());
        // Large enough for either hash; SHA-1 fills and is compared on the first 20 bytes only.
        uint8_t mac[32];
        if (c.sha1) {
            HMAC_SHA1(c.key.data(), c.key.size(), data, c.data.size(), mac);
            EXPECT_EQ(ToHex(mac, 20), c.sha1);
        }
        if (c.sha256) {
            HMAC_SHA256(c.key.data(), c.key.size(), data, c.data.size(), mac);
            EXPECT_EQ(ToHex(mac, 32), c.sha256);
        }
    }

    // A 65-byte key is hashed first, a 64-byte one is not.
    const std::vector<uint8_t> key65(65, 0x5a);
    uint8_t digest[32];
    SHA256 sha;
    sha.Update(key65.data(), key65.size());
    sha.Final(digest);
    uint8_t a[32];
    uint8_t b[32];
    HMAC_SHA256(key65.data(), key65.size(), reinterpret_cast<const uint8_t*>("x"), 1, a);
    HMAC_SHA256(digest, 32, reinterpret_cast<const uint8_t*>("x"), 1, b);
    EXPECT_EQ(ToHex(a, 32), ToHex(b, 32));
    HMAC_SHA256(key65.data(), 64, reinterpret_cast<const uint8_t*>("x"), 1, b);
    EXPECT_NE(ToHex(a, 32), ToHex(b, 32));
}

// RFC 6070 and RFC 7914 section 11 (the first 32 bytes: longer keys are
// refused), the one-iteration identity and the size limits.
TEST(Crypto, Pbkdf2Vectors)
{
    const struct
    {
        bool sha256;
        std::string password;
        std::string salt;
        // A count of 0 is accepted and works like 1: the last case expects the same key as the
        // fourth.
        int iterations;
        size_t length;
        const char* key;
    } cases[] = {
        {false, "password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {false, "password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {false, "password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {true, "passwd", "salt", 1, 32, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
        {true, "Password", "NaCl", 80000, 32, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
        {true, "passwd", "salt", 0, 32, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
    };
    for (const auto& c : cases) {
        uint8_t key[32];
        const auto* p = reinterpret_cast<const uint8_t*>(c.password.data());
        const auto* s = reinterpret_cast<const uint8_t*>(c.salt.data());
        const bool ok = c.sha256 ? PBKDF2_HMAC_SHA256(p, c.password.size(), s, c.salt.size(), c.iterations, key,
                                                      c.length)
                                 : PBKDF2_HMAC_SHA1(p, c.password.size(), s, c.salt.size(), c.iterations, key,
                                                    c.length);
        // Stops here on a refusal, as the key buffer would hold nothing meaningful to compare.
        ASSERT_TRUE(ok);
        EXPECT_EQ(ToHex(key, c.length), c.key) << c.password << " " << c.iterations;
    }

    std::vector<uint8_t> salt = Hex("0102030405060708090a0b0c0d0e0f10");
    std::vector<uint8_t> block = salt;
    // PBKDF2 appends the number of the output block to the salt, four bytes big-endian and counted
    // from 1. With a single iteration the first block is then just the HMAC of salt and number
    // under the password, which is computed by hand below.
    block.insert(block.end(), {0, 0, 0, 1});
    uint8_t once[32];
    uint8_t mac[32];
    ASSERT_TRUE(PBKDF2_HMAC_SHA256(reinterpret_cast<const uint8_t*>("pw"), 2, salt.data(), 16, 1, once, 32));
    HMAC_SHA256(reinterpret_cast<const uint8_t*>("pw"), 2, block.data(), block.size(), mac);
    EXPECT_EQ(ToHex(once, 32), ToHex(mac, 32));

    // 64 bytes, so that even the refused lengths would fit if a call wrote them. Each refused call
    // breaks one limit and keeps the other argument within bounds.
    uint8_t key[64];
    const std::vector<uint8_t> longSalt(36, 's');
    EXPECT_FALSE(PBKDF2_HMAC_SHA1(reinterpret_cast<const uint8_t*>("pw"), 2, longSalt.data(), 33, 1, key, 20));
    EXPECT_FALSE(PBKDF2_HMAC_SHA1(reinterpret_cast<const uint8_t*>("pw"), 2, salt.data(), 4, 1, key, 33));
    // A 17-byte salt is refused here, while the 16-byte one above was accepted, which puts the
    // SHA-256 salt limit at 16.
    EXPECT_FALSE(PBKDF2_HMAC_SHA256(reinterpret_cast<const uint8_t*>("pw"), 2, longSalt.data(), 17, 1, key, 32));
    EXPECT_FALSE(PBKDF2_HMAC_SHA256(reinterpret_cast<const uint8_t*>("pw"), 2, salt.data(), 16, 1, key, 64));
    // An empty password and a key length of zero are valid and must not be reported as errors.
    EXPECT_TRUE(PBKDF2_HMAC_SHA256(reinterpret_cast<const uint8_t*>(""), 0, salt.data(), 16, 3, key, 0));
}

// RFC 3394 section 4; a one-bit change fails the integrity value.
TEST(Crypto, Rfc3394Vectors)
{
    const std::string kek = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
    const struct
    {
        size_t kekBytes;
        AES::Mode mode;
        const char* plain;
        const char* wrapped;
    } cases[] = {
        {16, AES::AES_128, "00112233445566778899aabbccddeeff", "1fa68b0a8112b447aef34bd8fb5a7b829d3e862371d2cfe5"},
        {24, AES::AES_192, "00112233445566778899aabbccddeeff", "96778b25ae6ca435f92b5b97c050aed2468ab8a17ad84e5d"},
        {32, AES::AES_256, "00112233445566778899aabbccddeeff", "64e8c3f9ce0f5ba263e9777905818a2a93c8191e7d6e8ae7"},
        {32, AES::AES_256, "00112233445566778899aabbccddeeff000102030405060708090a0b0c0d0e0f",
         "28c9f404c4b810f4cbccb35cfb87f8263f5786e2d80ed326cbc7f0e71a99f43bfb988b9b7a02dd21"},
    };
    for (const auto& c : cases) {
        // Shorter keys are prefixes of the longest one. Two digits make a byte, so 16 bytes take
        // the first 32 digits.
        const std::vector<uint8_t> k = Hex(kek.substr(0, 2 * c.kekBytes));
        const std::vector<uint8_t> plain = Hex(c.plain);
        // Wrapping adds the 8-byte integrity value, so 16 bytes become 24 and 32 become 40.
        std::vector<uint8_t> wrapped(plain.size() + 8);
        Rfc3394_KeyWrap(wrapped.data(), plain.data(), plain.size(), k.data(), c.mode);
        EXPECT_EQ(ToHex(wrapped), c.wrapped);

        std::vector<uint8_t> out(plain.size());
        uint64_t a = 0;
        // The length passed is that of the plain key, as for wrapping; the input is 8 bytes longer
        // than that.
        EXPECT_TRUE(Rfc3394_KeyUnwrap(out.data(), wrapped.data(), plain.size(), k.data(), c.mode, &a));
        // The default initial value of RFC 3394, which unwrapping must arrive at for the key to
        // count as intact.
        EXPECT_EQ(a, 0xA6A6A6A6A6A6A6A6ull);
        EXPECT_EQ(out, plain);
        // The first bit, the last bit and one in between: bit 77 is bit 5 of byte 9, just past the
        // first 8-byte word.
        for (size_t bit : {size_t{0}, 8 * wrapped.size() - 1, size_t{77}}) {
            std::vector<uint8_t> damaged = wrapped;
            damaged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            EXPECT_FALSE(Rfc3394_KeyUnwrap(out.data(), damaged.data(), plain.size(), k.data(), c.mode)) << bit;
        }
    }

    // Another initial value comes back as the final one.
    const std::vector<uint8_t> k = Hex(kek.substr(0, 32));
    const std::vector<uint8_t> plain = Hex("00112233445566778899aabbccddeeff");
    std::vector<uint8_t> wrapped(24);
    Rfc3394_KeyWrap(wrapped.data(), plain.data(), plain.size(), k.data(), AES::AES_128, 0x0123456789ABCDEFull);
    uint64_t a = 0;
    std::vector<uint8_t> out(16);
    // Returns false because the recovered value is not the default one, yet still fills both out
    // and a. A caller that used its own initial value has to compare a itself.
    EXPECT_FALSE(Rfc3394_KeyUnwrap(out.data(), wrapped.data(), 16, k.data(), AES::AES_128, &a));
    EXPECT_EQ(a, 0x0123456789ABCDEFull);
    EXPECT_EQ(out, plain);
}

} // namespace
