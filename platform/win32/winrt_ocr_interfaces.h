// The few Windows Runtime interfaces that the text recognition calls, declared
// here because the cross compiler's headers lack them (Windows.Media.Ocr,
// Windows.Graphics.Imaging, Windows.Globalization,
// Windows.System.UserProfile, IRandomAccessStream), written from Microsoft's
// reference pages. A vtable must list an interface's members in the order of
// Windows's metadata (the reference pages list them alphabetically); members
// the program never calls keep their slot with plain parameter types. An
// enumeration parameter is a 32-bit number; an interface the program only
// passes on is an IInspectable.
//
// The interface ids are pinned by a test against their text form.
#pragma once

#include <windows.h>
#include <hstring.h>
#include <inspectable.h>

namespace platform::win32::winrt {

// ---- Interface ids ------------------------------------------------------

// {9B0252AC-0C27-44F8-B792-9793FB66C63E}
constexpr GUID kIidLanguageFactory = {0x9B0252AC, 0x0C27, 0x44F8, {0xB7, 0x92, 0x97, 0x93, 0xFB, 0x66, 0xC6, 0x3E}};
// {438CCB26-BCEF-4E95-BAD6-23A822E58D01}
constexpr GUID kIidBitmapDecoderStatics = {0x438CCB26, 0xBCEF, 0x4E95, {0xBA, 0xD6, 0x23, 0xA8, 0x22, 0xE5, 0x8D, 0x01}};
// {5BFFA85A-3384-3540-9940-699120D428A8}
constexpr GUID kIidOcrEngineStatics = {0x5BFFA85A, 0x3384, 0x3540, {0x99, 0x40, 0x69, 0x91, 0x20, 0xD4, 0x28, 0xA8}};
// {01BF4326-ED37-4E96-B0E9-C1340D1EA158}
constexpr GUID kIidGlobalizationPreferencesStatics = {
    0x01BF4326, 0xED37, 0x4E96, {0xB0, 0xE9, 0xC1, 0x34, 0x0D, 0x1E, 0xA1, 0x58}};
// {905A0FE1-BC53-11DF-8C49-001E4FC686DA}
constexpr GUID kIidRandomAccessStream = {0x905A0FE1, 0xBC53, 0x11DF, {0x8C, 0x49, 0x00, 0x1E, 0x4F, 0xC6, 0x86, 0xDA}};
// {72A49A1C-8081-438D-91BC-94ECFC8185C6}
constexpr GUID kIidBitmapFrame = {0x72A49A1C, 0x8081, 0x438D, {0x91, 0xBC, 0x94, 0xEC, 0xFC, 0x81, 0x85, 0xC6}};
// {FE287C9A-420C-4963-87AD-691436E08383}
constexpr GUID kIidBitmapFrameWithSoftwareBitmap = {
    0xFE287C9A, 0x420C, 0x4963, {0x87, 0xAD, 0x69, 0x14, 0x36, 0xE0, 0x83, 0x83}};
// {00000036-0000-0000-C000-000000000046}
constexpr GUID kIidAsyncInfo = {0x00000036, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {30D5A829-7FA4-4026-83BB-D75BAE4EA99E}
constexpr GUID kIidClosable = {0x30D5A829, 0x7FA4, 0x4026, {0x83, 0xBB, 0xD7, 0x5B, 0xAE, 0x4E, 0xA9, 0x9E}};

// The factories' class names and interface ids in text form, as the
// activation asks for them.
constexpr wchar_t kLanguageClass[] = L"Windows.Globalization.Language";
constexpr wchar_t kLanguageFactoryId[] = L"{9B0252AC-0C27-44F8-B792-9793FB66C63E}";
constexpr wchar_t kBitmapDecoderClass[] = L"Windows.Graphics.Imaging.BitmapDecoder";
constexpr wchar_t kBitmapDecoderStaticsId[] = L"{438CCB26-BCEF-4E95-BAD6-23A822E58D01}";
constexpr wchar_t kOcrEngineClass[] = L"Windows.Media.Ocr.OcrEngine";
constexpr wchar_t kOcrEngineStaticsId[] = L"{5BFFA85A-3384-3540-9940-699120D428A8}";
constexpr wchar_t kGlobalizationPreferencesClass[] = L"Windows.System.UserProfile.GlobalizationPreferences";
constexpr wchar_t kGlobalizationPreferencesStaticsId[] = L"{01BF4326-ED37-4E96-B0E9-C1340D1EA158}";

// ---- Windows.Foundation -------------------------------------------------

// Windows.Foundation.AsyncStatus.
enum AsyncState : INT32 { kAsyncStarted = 0, kAsyncCompleted = 1, kAsyncCanceled = 2, kAsyncError = 3 };

// Windows.Foundation.IAsyncInfo.
struct IAsyncInfo : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(INT32* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* errorCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// Windows.Foundation.IClosable.
struct IClosable : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// Windows.Foundation.IAsyncOperation`1 whose result is an interface pointer
// (or an HSTRING): the completion handler slots and GetResults.
template <class TResult>
struct IAsyncOperationOf : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(TResult* results) = 0;
};

// Windows.Foundation.Collections.IVectorView`1.
template <class T>
struct IVectorViewOf : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T* item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE IndexOf(T value, UINT32* index, boolean* found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 startIndex, UINT32 capacity, T* items, UINT32* actual) = 0;
};

// ---- Windows.Storage.Streams --------------------------------------------

struct IRandomAccessStream : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT64* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Size(UINT64 size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputStreamAt(UINT64 position, IInspectable** stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputStreamAt(UINT64 position, IInspectable** stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Position(UINT64* position) = 0;
    virtual HRESULT STDMETHODCALLTYPE Seek(UINT64 position) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloneStream(IRandomAccessStream** stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanRead(boolean* canRead) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanWrite(boolean* canWrite) = 0;
};

// ---- Windows.Globalization ----------------------------------------------

struct ILanguage : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_LanguageTag(HSTRING* tag) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NativeName(HSTRING* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Script(HSTRING* script) = 0;
};

struct ILanguageFactory : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateLanguage(HSTRING languageTag, ILanguage** language) = 0;
};

// ---- Windows.System.UserProfile ------------------------------------------

struct IGlobalizationPreferencesStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Calendars(IVectorViewOf<HSTRING>** calendars) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Clocks(IVectorViewOf<HSTRING>** clocks) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Currencies(IVectorViewOf<HSTRING>** currencies) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Languages(IVectorViewOf<HSTRING>** languages) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HomeGeographicRegion(HSTRING* region) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WeekStartsOn(INT32* dayOfWeek) = 0;
};

// ---- Windows.Graphics.Imaging -------------------------------------------

// The decoder's and the software bitmap's default interfaces are only passed
// on or asked for others, so both are IInspectable here.
struct IBitmapDecoderStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_BmpDecoderId(GUID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_JpegDecoderId(GUID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PngDecoderId(GUID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TiffDecoderId(GUID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GifDecoderId(GUID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_JpegXRDecoderId(GUID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IcoDecoderId(GUID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDecoderInformationEnumerator(IInspectable** decoders) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAsync(IRandomAccessStream* stream,
                                                  IAsyncOperationOf<IInspectable*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateWithIdAsync(GUID decoderId, IRandomAccessStream* stream,
                                                        IAsyncOperationOf<IInspectable*>** operation) = 0;
};

struct IBitmapFrame : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetThumbnailAsync(IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BitmapProperties(IInspectable** properties) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BitmapPixelFormat(INT32* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BitmapAlphaMode(INT32* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DpiX(DOUBLE* dpi) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DpiY(DOUBLE* dpi) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PixelWidth(UINT32* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PixelHeight(UINT32* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OrientedPixelWidth(UINT32* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OrientedPixelHeight(UINT32* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPixelDataAsync(IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPixelDataTransformedAsync(INT32 pixelFormat, INT32 alphaMode,
                                                                   IInspectable* transform, INT32 exifOrientationMode,
                                                                   INT32 colorManagementMode,
                                                                   IInspectable** operation) = 0;
};

struct IBitmapFrameWithSoftwareBitmap : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetSoftwareBitmapAsync(IAsyncOperationOf<IInspectable*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSoftwareBitmapConvertedAsync(INT32 pixelFormat, INT32 alphaMode,
                                                                      IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSoftwareBitmapTransformedAsync(INT32 pixelFormat, INT32 alphaMode,
                                                                        IInspectable* transform,
                                                                        INT32 exifOrientationMode,
                                                                        INT32 colorManagementMode,
                                                                        IInspectable** operation) = 0;
};

// ---- Windows.Media.Ocr --------------------------------------------------

struct IOcrLine : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Words(IInspectable** words) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) = 0;
};

struct IOcrResult : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Lines(IVectorViewOf<IOcrLine*>** lines) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable** angle) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) = 0;
};

struct IOcrEngine : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE RecognizeAsync(IInspectable* softwareBitmap,
                                                     IAsyncOperationOf<IOcrResult*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(ILanguage** language) = 0;
};

struct IOcrEngineStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* dimension) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AvailableRecognizerLanguages(IVectorViewOf<ILanguage*>** languages) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsLanguageSupported(ILanguage* language, boolean* supported) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(ILanguage* language, IOcrEngine** engine) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(IOcrEngine** engine) = 0;
};

}  // namespace platform::win32::winrt
