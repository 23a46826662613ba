#include "sampler/sample_rules.h"

#include <algorithm>

#include "core/settings.h"
#include "core/text.h"
#include "platform/file_io.h"
#include "sampler/sampler_root.h"

namespace sampler {

bool IsBankFolderBank(const SampleBankEntry& bank) { return bank.BankFolder == bank.SampleFolder; }

std::u16string BankFilePath(std::u16string_view root, const SampleBankEntry& bank) {
    return std::u16string(root) + bank.BankFolder + bank.BankFile;
}

bool NewBanksAreLegacy() {
    bool legacy = true;
    core::WithSettings([&](core::Settings& s) { legacy = s.CorvalenCreateSampleBankAs == u"legacy (V1)"; });
    return legacy;
}

SampleBankEntry NewBankEntry(std::u16string_view name, bool legacy) {
    SampleBankEntry bank;
    if (legacy) {
        bank.Name = std::u16string(name);
        bank.BankFile = bank.Name + u".xml";
        bank.SampleFolder = bank.Name + u"\\";
    } else {
        bank.Name = std::u16string(name) + u".bank";
        bank.BankFolder = bank.Name + u"\\";
        bank.SampleFolder = bank.BankFolder;
        bank.BankFile = u"bank.xml";
    }
    return bank;
}

bool IsAcceptableBankName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u".." || name.back() == u'.') return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) {
            return false;
        }
    }
    // Device names, alone or with an extension, and with trailing blanks.
    std::u16string stem = core::ToUpper(name.substr(0, std::min(name.find(u'.'), name.size())));
    stem = std::u16string(core::TrimRight(stem));
    static constexpr std::u16string_view kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (std::u16string_view device : kDevices) {
        if (stem == device) return false;
    }
    if (stem.size() == 4 && (stem.starts_with(u"COM") || stem.starts_with(u"LPT")) && stem[3] >= u'1' &&
        stem[3] <= u'9') {
        return false;
    }
    return true;
}

std::u16string SampleFilePath(std::u16string_view root, const SampleBankEntry& bank, const SampleEntry& sample) {
    if (IsBankFolderBank(bank) && sample.Folder.empty()) return std::u16string(root) + bank.SampleFolder + sample.FileName;
    if (core::Contains(sample.Folder, u":\\")) return sample.Folder + sample.FileName;
    return std::u16string(root) + sample.Folder + sample.FileName;
}

namespace {

// The bank's layout: the places of its samples in list order. A sample
// without a place first gets the one the next save would give it.
std::vector<PadPlaceAttributes> LayoutOf(std::vector<SampleEntry>& samples) {
    PlaceNewSamples(samples);
    std::vector<PadPlaceAttributes> layout;
    layout.reserve(samples.size());
    for (const SampleEntry& s : samples) layout.push_back(PlaceAttributesOf(s));
    return layout;
}

// Puts the sample of row n on the n-th place of `layout`. A sample beyond
// the layout takes its first free place, written where its old place stood.
void LayOut(std::vector<SampleEntry>& samples, const std::vector<PadPlaceAttributes>& layout) {
    std::vector<std::size_t> beyond;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i < layout.size()) {
            SetPlaceAttributes(samples[i], layout[i]);
        } else {
            beyond.push_back(i);
        }
    }
    if (beyond.empty()) return;
    std::vector<SampleEntry> placed = samples;
    for (std::size_t i : beyond) SetPlaceAttributes(placed[i], {});
    PlaceNewSamples(placed);
    for (std::size_t i : beyond) SetPlaceAttributes(samples[i], PlaceAttributesOf(placed[i]));
}

}  // namespace

int CurrentAfterWalk(const std::vector<SampleEntry>& samples) { return static_cast<int>(samples.size()) - 1; }

int InsertSample(std::vector<SampleEntry>& samples, int current, SampleEntry sample) {
    int at = current < 0 ? 0 : current + 1;
    at = std::min(at, static_cast<int>(samples.size()));
    const std::vector<PadPlaceAttributes> layout = LayoutOf(samples);
    samples.insert(samples.begin() + at, std::move(sample));
    LayOut(samples, layout);
    return at;
}

int RemoveSample(std::vector<SampleEntry>& samples, int index) {
    if (index < 0 || index >= static_cast<int>(samples.size())) return -1;
    const std::vector<PadPlaceAttributes> layout = LayoutOf(samples);
    samples.erase(samples.begin() + index);
    LayOut(samples, layout);
    return index - 1;
}

bool MoveSample(std::vector<SampleEntry>& samples, int row, int delta) {
    const int other = row + delta;
    const int count = static_cast<int>(samples.size());
    if (row < 0 || row >= count || other < 0 || other >= count) return false;
    const std::vector<PadPlaceAttributes> layout = LayoutOf(samples);
    std::swap(samples[row], samples[other]);
    LayOut(samples, layout);
    return true;
}

std::u16string WithoutExtension(std::u16string_view fileName) {
    const std::size_t dot = fileName.rfind(u'.');
    return std::u16string(dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot));
}

std::u16string ExtensionOf(std::u16string_view fileName) {
    const std::size_t dot = fileName.rfind(u'.');
    return dot == std::u16string_view::npos ? u"" : std::u16string(fileName.substr(dot + 1));
}

bool IsDeletableSampleFile(std::u16string_view root, std::u16string_view path) {
    if (root.empty() || root.back() != u'\\' || path.size() <= root.size()) return false;
    if (!core::EqualsNoCase(path.substr(0, root.size()), root)) return false;
    const std::vector<std::u16string> parts = core::Split(path.substr(root.size()), u"\\");
    for (const std::u16string& part : parts) {
        const std::u16string_view trimmed = core::TrimRight(part, u" .");
        // "", ".", ".." and names that Windows shortens to them.
        if (trimmed.empty() || part.find(u'/') != std::u16string::npos) return false;
    }
    // No folder on the way may be a link to somewhere else.
    std::u16string folder(root.substr(0, root.size() - 1));
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        platform::FolderListing listing(folder, parts[i]);
        platform::FolderEntry entry;
        bool found = false;
        while (listing.Next(entry)) {
            if (core::EqualsNoCase(entry.name, parts[i])) {
                if (entry.isLink || entry.kind != platform::EntryKind::Folder) return false;
                found = true;
                break;
            }
        }
        if (!found) return false;
        folder += u"\\" + parts[i];
    }
    return true;
}

std::u16string ResolveBankSamplePath(std::u16string_view root, const SampleBankEntry& bank,
                                     const SampleEntry& sample) {
    const std::u16string path = sample.Folder + sample.FileName;
    if (IsFullPath(path)) return path;
    if (IsBankFolderBank(bank)) return std::u16string(root) + bank.SampleFolder + path;
    return std::u16string(root) + path;
}

std::vector<SampleBankEntry> ListBanks(std::u16string_view root) {
    std::vector<SampleBankEntry> banks;
    const std::u16string folder(root);
    platform::FolderListing listing(folder, u"*.*");
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.name == u"." || entry.name == u"..") continue;
        if (entry.kind == platform::EntryKind::Folder) {
            if (entry.isLink) continue;
            platform::FolderListing inner(platform::JoinPath(folder, entry.name), u"*.xml");
            platform::FolderEntry file;
            while (inner.Next(file)) {
                if (file.kind != platform::EntryKind::File) continue;
                SampleBankEntry bank;
                bank.Name = entry.name;
                bank.BankFolder = entry.name + u"\\";
                bank.SampleFolder = bank.BankFolder;
                bank.BankFile = file.name;
                banks.push_back(std::move(bank));
            }
        } else if (ExtensionOf(entry.name) == u"xml") {
            SampleBankEntry bank;
            bank.Name = WithoutExtension(entry.name);
            bank.BankFile = entry.name;
            bank.SampleFolder = bank.Name + u"\\";
            banks.push_back(std::move(bank));
        }
    }
    return banks;
}

bool IsSampleFileShared(std::u16string_view root, const SampleBankEntry& openBank,
                        const std::vector<SampleEntry>& samples, int except, std::u16string_view path) {
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        if (i != except && core::EqualsNoCase(SampleFilePath(root, openBank, samples[i]), path)) return true;
    }
    const std::u16string openFile = BankFilePath(root, openBank);
    for (const SampleBankEntry& bank : ListBanks(root)) {
        if (core::EqualsNoCase(BankFilePath(root, bank), openFile)) continue;
        const std::optional<SamplerBankFile> file = ReadSamplerBankFile(BankFilePath(root, bank));
        if (!file) continue;
        for (const SampleEntry& sample : file->Samples) {
            if (core::EqualsNoCase(ResolveBankSamplePath(root, bank, sample), path)) return true;
        }
    }
    return false;
}

}  // namespace sampler
