// Windows side of code signatures: WinVerifyTrust with the Authenticode
// policy over the held file's handle, and the signer read from the
// verification's own state; holds are share modes.
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string>

#include "platform/code_signature.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::FromWide;
using win32::Wide;

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

void ReadSigner(HANDLE stateData, CodeSignature& result) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert) return;
    PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;

    const DWORD subjectLength =
        CertNameToStrW(X509_ASN_ENCODING, &certificate->pCertInfo->Subject, CERT_X500_NAME_STR, nullptr, 0);
    if (subjectLength > 1) {
        std::wstring subject(subjectLength, L'\0');
        CertNameToStrW(X509_ASN_ENCODING, &certificate->pCertInfo->Subject, CERT_X500_NAME_STR, subject.data(),
                       subjectLength);
        result.signerSubject = FromWide(subject.c_str());
    }
    const DWORD nameLength = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    if (nameLength > 1) {
        std::wstring name(nameLength, L'\0');
        CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), nameLength);
        result.signerName = FromWide(name.c_str());
    }
}

}  // namespace

void HeldFile::Release() {
    if (handle_ != kNone) CloseHandle(AsHandle(handle_));
    handle_ = kNone;
}

HeldFile HoldFile(std::u16string_view path) {
    HeldFile held;
    if (path.empty()) return held;
    // Sharing read alone: others may read and run the file, but no one may
    // open it for writing or deleting (a rename needs delete access too).
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return held;
    held.handle_ = reinterpret_cast<std::intptr_t>(file);
    held.path_ = std::u16string(path);
    return held;
}

CodeSignature CheckCodeSignature(const HeldFile& file) {
    CodeSignature result;
    if (!file.IsHeld()) return result;
    const std::wstring path = Wide(file.Path());

    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    fileInfo.hFile = AsHandle(file.Handle());  // the held file itself is read

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE;

    GUID policy = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);  // never any user interface
    const LONG verdict = WinVerifyTrust(noWindow, &policy, &data);
    if (verdict == ERROR_SUCCESS) {
        result.trusted = true;
        ReadSigner(data.hWVTStateData, result);
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noWindow, &policy, &data);
    return result;
}

}  // namespace platform
