// Each outside library called once through the program's own build of it:
// proves that it links, on Linux and in the static Windows build, and that it
// was built with what the program needs of it.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <archive.h>
#include <archive_entry.h>
#include <expat.h>
#include <pcre2.h>
#include <vorbis/vorbisfile.h>

#include "miniaudio/miniaudio.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Libraries, CurlSpeaksHttpsWithCompression) {
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->features & CURL_VERSION_SSL);
    EXPECT_TRUE(info->features & CURL_VERSION_LIBZ);
    bool https = false;
    for (const char* const* p = info->protocols; *p != nullptr; ++p) https |= std::strcmp(*p, "https") == 0;
    EXPECT_TRUE(https);
#ifdef _WIN32
    // TLS through Windows itself, so the Windows certificate store is used.
    ASSERT_NE(info->ssl_version, nullptr);
    EXPECT_NE(std::string(info->ssl_version).find("Schannel"), std::string::npos) << info->ssl_version;
#endif
    CURL* handle = curl_easy_init();
    EXPECT_NE(handle, nullptr);
    curl_easy_cleanup(handle);
    curl_global_cleanup();
}

TEST(Libraries, ArchiveWritesAndReadsADeflatedZip) {
    const std::string content(5000, 'a');
    std::vector<char> buffer(64 * 1024);
    size_t used = 0;
    {
        archive* a = archive_write_new();
        ASSERT_EQ(archive_write_set_format_zip(a), ARCHIVE_OK);
        ASSERT_EQ(archive_write_set_options(a, "zip:compression=deflate"), ARCHIVE_OK);
        ASSERT_EQ(archive_write_open_memory(a, buffer.data(), buffer.size(), &used), ARCHIVE_OK);
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, "pad 1.wav");
        archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK);
        EXPECT_EQ(archive_write_data(a, content.data(), content.size()), static_cast<la_ssize_t>(content.size()));
        archive_entry_free(e);
        ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
        archive_write_free(a);
    }
    EXPECT_LT(used, content.size());  // deflate did its work

    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    ASSERT_EQ(archive_read_open_memory(a, buffer.data(), used), ARCHIVE_OK);
    archive_entry* e = nullptr;
    ASSERT_EQ(archive_read_next_header(a, &e), ARCHIVE_OK);
    EXPECT_STREQ(archive_entry_pathname(e), "pad 1.wav");
    std::string back(content.size() + 1, '\0');
    EXPECT_EQ(archive_read_data(a, back.data(), back.size()), static_cast<la_ssize_t>(content.size()));
    back.resize(content.size());
    EXPECT_EQ(back, content);
    EXPECT_EQ(archive_read_next_header(a, &e), ARCHIVE_EOF);
    archive_read_free(a);
}

TEST(Libraries, ExpatParsesAndRejects) {
    struct Count {
        int elements = 0;
    } count;
    const auto parse = [&](const std::string& xml) {
        count.elements = 0;
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetUserData(p, &count);
        XML_SetStartElementHandler(p, [](void* data, const XML_Char*, const XML_Char**) {
            ++static_cast<Count*>(data)->elements;
        });
        const XML_Status status = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1);
        XML_ParserFree(p);
        return status;
    };
    EXPECT_EQ(parse("<VirtualDJ_Database><Song FilePath=\"C:\\x.mp3\"/><Song/></VirtualDJ_Database>"),
              XML_STATUS_OK);
    EXPECT_EQ(count.elements, 3);
    EXPECT_EQ(parse("<a><b></a>"), XML_STATUS_ERROR);
}

TEST(Libraries, Pcre2FindsTagsInUtf16Text) {
    const std::u16string pattern = u"(?<=<)[A-Z][A-Z]:(.*?)(?=:>)";
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(),
                                   PCRE2_UTF, &error, &offset, nullptr);
    ASSERT_NE(re, nullptr) << error;
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(re, nullptr);
    const std::u16string subject = u"Deck 1 <AR:Beyonc\u00e9:> - <TI:Halo:>";
    ASSERT_EQ(pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(subject.c_str()), subject.size(), 0, 0, match,
                          nullptr),
              2);
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(match);
    EXPECT_EQ(subject.substr(v[2], v[3] - v[2]), u"Beyonc\u00e9");
    pcre2_match_data_free(match);
    pcre2_code_free(re);
}

TEST(Libraries, VorbisAndMiniaudioRefuseWhatIsNotSound) {
    EXPECT_EQ(std::string(vorbis_version_string()).rfind("Xiph.Org libVorbis", 0), 0u);

    // Opening bytes that are not Ogg Vorbis fails cleanly, through the same
    // callbacks that the notification sounds will use.
    struct Memory {
        const unsigned char* data;
        size_t size;
        size_t at;
    } memory{reinterpret_cast<const unsigned char*>("not a sound at all"), 18, 0};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        auto* m = static_cast<Memory*>(source);
        const size_t n = std::min(size * count, m->size - m->at);
        std::memcpy(out, m->data + m->at, n);
        m->at += n;
        return size == 0 ? 0 : n / size;
    };
    OggVorbis_File file;
    EXPECT_LT(ov_open_callbacks(&memory, &file, nullptr, 0, callbacks), 0);

    EXPECT_EQ(std::string(ma_version_string()).rfind("0.11.", 0), 0u);
    ma_decoder decoder;
    EXPECT_NE(ma_decoder_init_memory(memory.data, memory.size, nullptr, &decoder), MA_SUCCESS);
}

}  // namespace
