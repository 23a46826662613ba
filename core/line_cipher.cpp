#include "core/line_cipher.h"

#include <cstdint>
#include <optional>

#include "core/text.h"
#include "generated/cipher_keys.h"
#include "platform/crypto.h"
#include "platform/files.h"

namespace core {
namespace {

constexpr int kLineStrength = 4;
constexpr int kLineOffset = 200;
// With strength 4 and offset 200 every keystream value lies in 201..263, so
// these code units can encipher to 0, LF or CR.
constexpr char16_t kRiskyFirst = 0xFEF9;
constexpr char16_t kRiskyLast = 0xFF44;

// Draws keystream values: the key block is replaced by its own AES-128
// decryption each time the position wraps to 0; zero values are skipped.
class Keystream {
public:
    Keystream(const platform::Block16& block, int shift) : block_(block), shift_(shift) {}

    // False when the block cipher cannot be used.
    bool Next(int& value) {
        for (;;) {
            if (pos_ == 0 && !platform::Aes128DecryptBlock(block_, block_, block_)) return false;
            const int v = block_[pos_] >> shift_;
            pos_ = (pos_ + 1) & 15;
            if (v != 0) {
                value = v;
                return true;
            }
        }
    }

private:
    platform::Block16 block_;
    int shift_;
    unsigned pos_ = 0;
};

char16_t HexDigit(unsigned v) { return static_cast<char16_t>(v < 10 ? u'0' + v : u'A' + v - 10); }

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

void AppendEscape(std::u16string& out, char16_t unit) {
    out += u"&U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += HexDigit((unit >> shift) & 15u);
    out += u';';
}

// The unit of an "&U+hhhh;" escape at `pos`, or nothing. Only values that
// EncodeLine writes are taken, so other look-alikes stay as they are.
std::optional<char16_t> EscapeAt(std::u16string_view text, std::size_t pos) {
    if (text.size() - pos < 8 || text.compare(pos, 3, u"&U+") != 0 || text[pos + 7] != u';') return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = pos + 3; i < pos + 7; ++i) {
        const int h = HexValue(text[i]);
        if (h < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(h);
    }
    if (value == u'&' || (value >= kRiskyFirst && value <= kRiskyLast)) return static_cast<char16_t>(value);
    return std::nullopt;
}

std::u16string Hex(const platform::Block16& digest) {
    std::u16string hex;
    hex.reserve(32);
    for (std::uint8_t b : digest) {
        hex += static_cast<char16_t>("0123456789abcdef"[b >> 4]);
        hex += static_cast<char16_t>("0123456789abcdef"[b & 15]);
    }
    return hex;
}

}  // namespace

std::u16string CryptString(std::u16string_view text, int direction, std::u16string_view password,
                           int strength, int offset) {
    if (text.empty()) return {};
    if (strength < 3) strength = 3;
    if (strength > 6) strength = 6;
    const std::u16string keyText = std::u16string(password) + VDJ_CIPHER_FIXED_KEY;
    const std::optional<platform::Block16> digest = platform::Md5(ToUtf8(keyText));
    if (!digest) return {};

    Keystream keystream(*digest, 6 - strength);
    std::u16string out(text);
    const bool encipher = direction == 0;
    for (char16_t& c : out) {
        int v = 0;
        if (!keystream.Next(v)) return {};
        v += offset;
        if (c == u'\n' || c == u'\r') continue;
        c = static_cast<char16_t>(encipher ? c + v : c - v);
    }
    return out;
}

std::u16string EncodeLine(std::u16string_view text, std::u16string_view password) {
    std::u16string escaped;
    escaped.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            escaped += u"&lf;";
        } else if (c == u'\r') {
            escaped += u"&cr;";
        } else if (c >= kRiskyFirst && c <= kRiskyLast) {
            AppendEscape(escaped, c);
        } else if (c == u'&' && text.compare(i + 1, 2, u"U+") == 0) {
            AppendEscape(escaped, c);
        } else {
            escaped += c;
        }
    }
    return CryptString(escaped, 0, password, kLineStrength, kLineOffset);
}

std::u16string DecodeLine(std::u16string_view text, std::u16string_view password) {
    const std::u16string plain = CryptString(text, 1, password, kLineStrength, kLineOffset);
    const std::u16string_view view(plain);
    std::u16string out;
    out.reserve(plain.size());
    for (std::size_t i = 0; i < view.size();) {
        if (view[i] == u'&') {
            if (view.compare(i, 4, u"&lf;") == 0) {
                out += u'\n';
                i += 4;
                continue;
            }
            if (view.compare(i, 4, u"&cr;") == 0) {
                out += u'\r';
                i += 4;
                continue;
            }
            if (const std::optional<char16_t> unit = EscapeAt(view, i)) {
                out += *unit;
                i += 8;
                continue;
            }
        }
        out += view[i++];
    }
    return out;
}

std::u16string LogPassword() { return VDJ_CIPHER_LOG_PASSWORD; }
std::u16string SettingsKey() { return VDJ_CIPHER_SETTINGS_KEY; }
std::u16string OlderSettingsKey() { return VDJ_CIPHER_OLDER_SETTINGS_KEY; }

std::u16string Md5OfText(std::u16string_view text) {
    const std::optional<platform::Block16> digest = platform::Md5(ToUtf8(text));
    return digest ? Hex(*digest) : std::u16string{};
}

std::u16string Md5OfFile(std::u16string_view path) {
    const std::optional<std::string> bytes = platform::ReadFileBytes(path);
    if (!bytes) return {};
    const std::optional<platform::Block16> digest = platform::Md5(*bytes);
    return digest ? Hex(*digest) : std::u16string{};
}

}  // namespace core
