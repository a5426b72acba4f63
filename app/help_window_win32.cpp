// The help window: a frame with Back, Forward and Contents buttons, the
// topic list and the text view, which draws the laid-out topic itself. A
// renderer of our own rather than a rich edit control: the text is laid
// out by portable, tested code, draws the same on Windows and under Wine
// (whose rich edit renders RTF links and lists differently), and is
// Unicode from the book to ExtTextOutW whatever the code page.
#include "app/help_window.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "app/help_book.h"
#include "app/help_layout.h"
#include "win32/win32_handles.h"
#include "resources/resource_ids.h"

namespace {

// RegisterClasses registers both names. OnFrameCreate creates the text view by ViewClassName.
constexpr wchar_t FrameClassName[] = L"QIVHelpClass";
constexpr wchar_t ViewClassName[] = L"QIVHelpView";

// Sizes in pixels at 96 dpi; the window scales them to its monitor.
constexpr int BaseDpi = 96;
constexpr int DefaultWidth = 860;
constexpr int DefaultHeight = 560;
constexpr int MinimumWidth = 360;
constexpr int ReadableWidth = 640;  // the list's titles whole and the text beside them
constexpr int MinimumHeight = 240;
constexpr int ListWidth = 270;     // the least the topic list gets while the window has room
constexpr int ListPadding = 12;    // beside the widest title, within the list's frame
constexpr int ListChrome = 22;     // the list's frame and vertical scroll bar
constexpr int TextMinimumWidth = 300;  // what the text keeps when the list grows
constexpr int BarHeight = 32;
constexpr int ButtonWidth = 96;
constexpr int Gap = 6;
constexpr int TextMargin = 14;
constexpr int BulletIndent = 18;
constexpr int GapToMainWindow = 8;
// Lines scrolled per wheel notch of WHEEL_DELTA, each LineStep pixels.
constexpr int WheelLines = 3;
// Spaces of indent per level of depth in the contents list.
constexpr int ListIndentBlanks = 4;
constexpr COLORREF LinkColour = RGB(0, 64, 192);

// MulDiv rounds instead of truncating; at 144 dpi, Gap 6 becomes 9 pixels.
int Scale(int pixels, int dpi) { return MulDiv(pixels, dpi, BaseDpi); }

// GetDpiForWindow exists from Windows 10 1607 on: looked up at run time.
int DpiOf(HWND window) {
    using Fn = UINT(WINAPI*)(HWND);
    // Looked up once per run; the cast through void* turns the FARPROC into the function's own
    // type.
    static const Fn fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (fn != nullptr && window != nullptr) {
        const UINT dpi = fn(window);
        if (dpi != 0) return static_cast<int>(dpi);
    }
    // Without the function, or when it gives 0 or there is no window, the screen's dpi is used.
    WindowDc dc(nullptr);
    return GetDeviceCaps(dc.Get(), LOGPIXELSY);
}

// Takes a byte count because layout runs are slices of UTF-8 with no terminator. An empty or
// failed conversion gives an empty string.
std::wstring Wide(const char* text, size_t bytes) {
    std::wstring out;
    if (bytes == 0) return out;
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(bytes), nullptr, 0);
    out.resize(static_cast<size_t>(std::max(n, 0)));
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(bytes), &out[0], n);
    return out;
}
std::wstring Wide(const char* text) { return Wide(text, std::char_traits<char>::length(text)); }

// The fonts of the text, made for one dpi from the system's message font.
class FontSet {
public:
    FontSet() = default;
    ~FontSet() { Free(); }
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Frees the fonts of an earlier dpi first, so a dpi change doesn't leak them. The body is the
    // message font enlarged by 10/9 and rescaled from the system dpi to the window's. For example,
    // a 12-pixel font at 96 dpi drawn at 120 dpi gives 13 and then 16, a title of 25 and a heading
    // of 19.
    void Make(int dpi) {
        Free();
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof metrics;
        LOGFONTW base = {};
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) base = metrics.lfMessageFont;
        // If the system metrics can't be read, a 12-pixel height stands in.
        if (base.lfHeight == 0) base.lfHeight = -12;
        WindowDc screen(nullptr);
        const int systemDpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
        // The body a little larger than dialog text: help is read at length.
        const int body = MulDiv(std::abs(static_cast<int>(base.lfHeight)) * 10 / 9, dpi, systemDpi > 0 ? systemDpi : BaseDpi);
        auto make = [&](int height, int weight, bool underline) {
            LOGFONTW f = base;
            // A negative height asks GDI for the character height rather than the cell height.
            f.lfHeight = -height;
            f.lfWeight = weight;
            f.lfUnderline = underline ? TRUE : FALSE;
            f.lfQuality = CLEARTYPE_QUALITY;
            return CreateFontIndirectW(&f);
        };
        fonts_[static_cast<int>(HelpFont::Body)] = make(body, FW_NORMAL, false);
        fonts_[static_cast<int>(HelpFont::Bold)] = make(body, FW_BOLD, false);
        fonts_[static_cast<int>(HelpFont::Link)] = make(body, FW_NORMAL, true);
        fonts_[static_cast<int>(HelpFont::Title)] = make(body * 8 / 5, FW_BOLD, false);
        fonts_[static_cast<int>(HelpFont::Heading)] = make(body * 6 / 5, FW_BOLD, false);
    }
    // Null for every font until Make has run, or for a font GDI failed to create.
    HFONT Get(HelpFont f) const { return fonts_[static_cast<int>(f)]; }

private:
    // Nulls each handle after deleting it, so Make and the destructor may both call Free.
    void Free() {
        for (HFONT& f : fonts_) {
            if (f != nullptr) DeleteObject(f);
            f = nullptr;
        }
    }
    HFONT fonts_[static_cast<int>(HelpFont::Count)] = {};
};

// Gives LayoutHelpTopic its text widths and line heights from a device context and the window's
// fonts. The DC and the FontSet are borrowed and must outlive the measure, as they do in LayOut.
class GdiMeasure : public HelpMeasure {
public:
    GdiMeasure(HDC dc, const FontSet& fonts) : dc_(dc), fonts_(fonts) {}
    // Converts the UTF-8 slice before measuring, so widths are those of the UTF-16 text PaintView
    // draws.
    int TextWidth(HelpFont font, const char* text, size_t bytes) const override {
        SelectScope select(dc_, fonts_.Get(font));
        const std::wstring w = Wide(text, bytes);
        SIZE size = {};
        GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
        return size.cx;
    }
    int LineHeight(HelpFont font) const override {
        SelectScope select(dc_, fonts_.Get(font));
        TEXTMETRICW tm = {};
        GetTextMetricsW(dc_, &tm);
        // External leading is added so that consecutive lines don't touch.
        return tm.tmHeight + tm.tmExternalLeading;
    }

private:
    HDC dc_;
    const FontSet& fonts_;
};

// The help window's state, found from its handle (GWLP_USERDATA, set at
// WM_NCCREATE) by both of its window procedures. User-interface thread.
struct HelpState {
    HWND frame = nullptr;
    HWND list = nullptr;
    HWND view = nullptr;
    HWND back = nullptr;
    HWND forward = nullptr;
    HWND contents = nullptr;
    HWND lastFocus = nullptr;  // the control that had the focus when the window lost the activation
    // -1 is no book at all, so the first ShowHelpTopic always fills one.
    int language = -1;
    // The function whose contents topic the Contents button opens.
    int function = 0;
    int dpi = BaseDpi;
    const HelpBook* book = nullptr;
    HelpHistory history;
    HelpLayout layout;
    // Pixels of the laid-out topic above the view's top edge; SetScroll keeps it inside the
    // layout.
    int scroll = 0;
    int listNeed = 0;  // the topic list's width that shows every title whole, in pixels
    FontSet fonts;
};

// The one help window (null before the first request and after the main
// window is gone), its state, and where it was last, kept for the run.
HWND HelpWindow = nullptr;
// Its address goes to the frame and every child as the create parameter. Being static, it outlives
// the windows that point to it.
HelpState TheHelp;
// Screen rectangle of the last normal placement, reused when the window is created again.
RECT LastPlace = {};
bool HasLastPlace = false;

// Null before WM_NCCREATE has stored the pointer, and for the frame after WM_NCDESTROY has cleared
// it.
HelpState* StateOf(HWND window) { return reinterpret_cast<HelpState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// --- the text view ------------------------------------------------------

int ViewHeight(const HelpState& s) {
    RECT r;
    GetClientRect(s.view, &r);
    return r.bottom - r.top;
}

// Clamps the position to 0 through layout height minus page. For example, a 1000-pixel topic in a
// 400-pixel view scrolls at most to 600, so SB_BOTTOM's 1000 lands on 600. The repaint skips
// erasing, because PaintView fills the whole view.
void SetScroll(HelpState& s, int position) {
    const int page = ViewHeight(s);
    const int most = std::max(0, s.layout.height - page);
    s.scroll = std::clamp(position, 0, most);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = std::max(s.layout.height - 1, 0);
    si.nPage = static_cast<UINT>(std::max(page, 0));
    si.nPos = s.scroll;
    SetScrollInfo(s.view, SB_VERT, &si, TRUE);
    InvalidateRect(s.view, nullptr, FALSE);
}

// Does nothing until a book and a topic are shown. The topic is laid out to the view's current
// width, and the old scroll is clamped to the new height.
void LayOut(HelpState& s) {
    const int topic = s.history.Current();
    if (s.book == nullptr || topic < 0) return;
    RECT r;
    GetClientRect(s.view, &r);
    WindowDc dc(s.view);
    GdiMeasure measure(dc.Get(), s.fonts);
    s.layout = LayoutHelpTopic(*s.book, topic, r.right - r.left, Scale(TextMargin, s.dpi), Scale(BulletIndent, s.dpi),
                               measure);
    SetScroll(s, s.scroll);
}

// At 96 dpi, two thirds of the 32-pixel bar gives a 21-pixel line.
int LineStep(const HelpState& s) { return Scale(BarHeight, s.dpi) * 2 / 3; }

// Draws into a memory bitmap and copies it in one BitBlt, so scrolling doesn't flicker. The bitmap
// is at least 1 by 1, because a zero-sized one can't be created.
void PaintView(HelpState& s) {
    PaintScope paint(s.view);
    RECT r;
    GetClientRect(s.view, &r);
    MemoryDc memory(paint.Dc());
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(paint.Dc(), std::max<LONG>(r.right, 1), std::max<LONG>(r.bottom, 1)));
    SelectScope selectBitmap(memory.Get(), bitmap.Get());
    FillRect(memory.Get(), &r, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(memory.Get(), TRANSPARENT);
    for (const HelpRun& run : s.layout.runs) {
        const int y = run.y - s.scroll;
        // Runs wholly above or below the view are skipped.
        if (y + run.height < 0 || y > r.bottom) continue;
        SelectScope font(memory.Get(), s.fonts.Get(run.font));
        // A run with a target is a link and gets the link colour.
        SetTextColor(memory.Get(), run.target >= 0 ? LinkColour : GetSysColor(COLOR_WINDOWTEXT));
        const std::wstring text = Wide(run.text, run.bytes);
        ExtTextOutW(memory.Get(), run.x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    }
    BitBlt(paint.Dc(), 0, 0, r.right, r.bottom, memory.Get(), 0, 0, SRCCOPY);
}

void ShowTopic(HelpState& s, int topic, bool visit);

// The thumb position comes from GetScrollInfo because wParam carries only 16 bits of it.
void OnViewScroll(HelpState& s, WPARAM wParam) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(s.view, SB_VERT, &si);
    const int page = ViewHeight(s);
    switch (LOWORD(wParam)) {
        case SB_LINEUP: SetScroll(s, s.scroll - LineStep(s)); break;
        case SB_LINEDOWN: SetScroll(s, s.scroll + LineStep(s)); break;
        case SB_PAGEUP: SetScroll(s, s.scroll - page); break;
        case SB_PAGEDOWN: SetScroll(s, s.scroll + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetScroll(s, si.nTrackPos); break;
        case SB_TOP: SetScroll(s, 0); break;
        case SB_BOTTOM: SetScroll(s, s.layout.height); break;
        default: break;
    }
}

void OnViewKey(HelpState& s, WPARAM key) {
    const int page = ViewHeight(s);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
        case VK_UP: SetScroll(s, s.scroll - LineStep(s)); break;
        case VK_DOWN: SetScroll(s, s.scroll + LineStep(s)); break;
        case VK_PRIOR: SetScroll(s, s.scroll - page); break;
        case VK_NEXT: SetScroll(s, s.scroll + page); break;
        // Space pages down and Shift+Space pages up.
        case VK_SPACE: SetScroll(s, s.scroll + (shift ? -page : page)); break;
        case VK_HOME: SetScroll(s, 0); break;
        case VK_END: SetScroll(s, s.layout.height); break;
        default: break;
    }
}

int LinkUnder(const HelpState& s, LPARAM lParam) {
    // Mouse coordinates are signed 16-bit values. Adding the scroll turns view coordinates into
    // layout coordinates for HelpLinkAt, which gives a negative value off any link.
    return HelpLinkAt(s.layout, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) + s.scroll);
}

bool OnViewSetCursor(HelpState& s) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(s.view, &p);
    // Returning false leaves the cursor to DefWindowProc and the class arrow.
    if (HelpLinkAt(s.layout, p.x, p.y + s.scroll) < 0) return false;
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    return true;
}

LRESULT CALLBACK ViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    HelpState* s = StateOf(view);
    // During the view's own creation s->view is still null, since OnFrameCreate stores the handle
    // afterwards, so those early messages go to the default procedure.
    if (s == nullptr || s->view == nullptr) return DefWindowProcW(view, msg, wParam, lParam);
    switch (msg) {
        case WM_PAINT: PaintView(*s); return 0;
        // Skipping the erase avoids a flash; PaintView fills the background itself.
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: LayOut(*s); return 0;
        case WM_VSCROLL: OnViewScroll(*s, wParam); return 0;
        case WM_MOUSEWHEEL:
            SetScroll(*s, s->scroll - GET_WHEEL_DELTA_WPARAM(wParam) * WheelLines * LineStep(*s) / WHEEL_DELTA);
            return 0;
        case WM_KEYDOWN: OnViewKey(*s, wParam); return 0;
        // Asks IsDialogMessage to hand arrows and characters to the view instead of using them for
        // dialog navigation.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        // Takes the focus so that the keys then scroll the text.
        case WM_LBUTTONDOWN: SetFocus(view); return 0;
        case WM_LBUTTONUP: {
            // A link is followed on release; a click beside any link does nothing.
            const int target = LinkUnder(*s, lParam);
            if (target >= 0) ShowTopic(*s, target, true);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && OnViewSetCursor(*s)) return TRUE;
            return DefWindowProcW(view, msg, wParam, lParam);
        default: return DefWindowProcW(view, msg, wParam, lParam);
    }
}

// --- the frame ----------------------------------------------------------

void ShowTopic(HelpState& s, int topic, bool visit) {
    // A topic outside the book, such as a negative one from an empty history step, is ignored.
    // Back and Forward pass visit false, so stepping doesn't add to the history.
    if (s.book == nullptr || topic < 0 || topic >= s.book->topicCount) return;
    if (visit) s.history.Visit(topic);
    const std::wstring title = Wide(s.book->windowTitle) + L" - " + Wide(s.book->topics[topic].title);
    SetWindowTextW(s.frame, title.c_str());
    const LRESULT items = SendMessageW(s.list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < items; ++i) {
        // LB_SETCURSEL sends no LBN_SELCHANGE, so marking the list doesn't loop back through
        // OnFrameCommand.
        if (SendMessageW(s.list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == topic) {
            SendMessageW(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }
    EnableWindow(s.back, s.history.CanGoBack());
    EnableWindow(s.forward, s.history.CanGoForward());
    // Each topic opens at its top.
    s.scroll = 0;
    LayOut(s);
}

// The widest title with its indent, as the list draws it, plus the list's
// frame and scroll bar: titles are read whole, not cut off at the edge.
void MeasureList(HelpState& s) {
    const LRESULT items = SendMessageW(s.list, LB_GETCOUNT, 0, 0);
    WindowDc dc(s.list);
    SelectScope select(dc.Get(), s.fonts.Get(HelpFont::Body));
    int widest = 0;
    for (LRESULT i = 0; i < items; ++i) {
        const LRESULT length = SendMessageW(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0) continue;
        // One more character for the terminator that LB_GETTEXT writes.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(s.list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        SIZE size = {};
        GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(length), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    // A window too narrow for the list scrolls it sideways instead.
    SendMessageW(s.list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + Scale(ListPadding, s.dpi) / 2), 0);
    // The horizontal extent covers only text and half the padding, while listNeed adds the frame
    // and scroll bar that the list's outer width must also hold.
    s.listNeed = widest + Scale(ListPadding + ListChrome, s.dpi);
}

// The buttons form a row in the bar, and the list and text share the rest. The list gets its need,
// at least ListWidth, but never more than the larger of the width minus TextMinimumWidth and a
// third. For example, at 96 dpi with a 900-pixel client and a need of 320, the list is 320 wide
// and the text 562 wide. With a 450-pixel client, the list is 150 wide.
void PlaceChildren(HelpState& s) {
    RECT r;
    GetClientRect(s.frame, &r);
    const int gap = Scale(Gap, s.dpi);
    const int bar = Scale(BarHeight, s.dpi);
    const int button = Scale(ButtonWidth, s.dpi);
    const int room = std::max(static_cast<int>(r.right) - Scale(TextMinimumWidth, s.dpi), static_cast<int>(r.right) / 3);
    const int listWidth = std::min(std::max(s.listNeed, Scale(ListWidth, s.dpi)), room);
    int x = gap;
    for (HWND b : {s.back, s.forward, s.contents}) {
        MoveWindow(b, x, gap, button, bar - gap, TRUE);
        x += button + gap;
    }
    const int top = bar + gap;
    const int height = std::max(static_cast<int>(r.bottom) - top - gap, 0);
    MoveWindow(s.list, gap, top, listWidth, height, TRUE);
    MoveWindow(s.view, listWidth + 2 * gap, top, std::max(static_cast<int>(r.right) - listWidth - 3 * gap, 0), height,
               TRUE);
}

void FillBook(HelpState& s, int language) {
    s.language = language;
    s.book = &HelpBookFor(language);
    // The history is cleared because topic numbers belong to one book.
    s.history.Clear();
    SetWindowTextW(s.back, Wide(s.book->backText).c_str());
    SetWindowTextW(s.forward, Wide(s.book->forwardText).c_str());
    SetWindowTextW(s.contents, Wide(s.book->contentsText).c_str());
    SetWindowTextW(s.list, Wide(s.book->topicsText).c_str());
    SendMessageW(s.list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < s.book->contentsCount; ++i) {
        const HelpContentsEntry& e = s.book->contents[i];
        const std::wstring item =
            std::wstring(static_cast<size_t>(e.depth * ListIndentBlanks), L' ') + Wide(s.book->topics[e.topic].title);
        const LRESULT at = SendMessageW(s.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (at >= 0) SendMessageW(s.list, LB_SETITEMDATA, static_cast<WPARAM>(at), e.topic);
    }
    MeasureList(s);
    PlaceChildren(s);
}

// Only the native children take the font by WM_SETFONT; the view draws with the set directly. The
// list is then measured again, since its titles' width depends on the font.
void ApplyFonts(HelpState& s) {
    s.fonts.Make(s.dpi);
    for (HWND child : {s.list, s.back, s.forward, s.contents})
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(s.fonts.Get(HelpFont::Body)), TRUE);
    MeasureList(s);
    PlaceChildren(s);
}

void RememberPlace(HWND frame) {
    // A minimized or hidden window would give a rectangle not worth reopening at.
    if (IsIconic(frame) || !IsWindowVisible(frame)) return;
    HasLastPlace = GetWindowRect(frame, &LastPlace) != FALSE;
}

LRESULT OnFrameCreate(HelpState& s, HWND frame) {
    s.frame = frame;
    s.dpi = DpiOf(frame);
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(frame, GWLP_HINSTANCE));
    auto child = [&](const wchar_t* cls, DWORD style, DWORD exStyle, int id) {
        // Every child gets &s as its create parameter; only ViewProc reads it.
        return CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, frame,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, &s);
    };
    s.back = child(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, IDC_HELP_BACK);
    s.forward = child(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, IDC_HELP_FORWARD);
    s.contents = child(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, IDC_HELP_CONTENTS);
    s.list = child(L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                   IDC_HELP_TOPIC_LIST);
    s.view = child(ViewClassName, WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, IDC_HELP_VIEW);
    // -1 makes CreateWindowExW fail, so CreateHelpWindow returns null and ShowHelpTopic shows
    // nothing.
    if (s.back == nullptr || s.forward == nullptr || s.contents == nullptr || s.list == nullptr || s.view == nullptr)
        return -1;
    ApplyFonts(s);
    // The first activation puts the focus in the text, ready for scrolling keys.
    s.lastFocus = s.view;
    return 0;
}

void OnFrameCommand(HelpState& s, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDC_HELP_BACK: ShowTopic(s, s.history.Back(), false); break;
        case IDC_HELP_FORWARD: ShowTopic(s, s.history.Forward(), false); break;
        case IDC_HELP_CONTENTS: ShowTopic(s, FindHelpTopic(*s.book, HelpContentsTopic, s.function), true); break;
        case IDC_HELP_TOPIC_LIST:
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                const LRESULT at = SendMessageW(s.list, LB_GETCURSEL, 0, 0);
                if (at >= 0) ShowTopic(s, static_cast<int>(SendMessageW(s.list, LB_GETITEMDATA, at, 0)), true);
            }
            break;
        // Esc arrives as IDCANCEL through IsDialogMessage, and like the close box it only hides
        // the window.
        case IDCANCEL: ShowWindow(s.frame, SW_HIDE); break;
        default: break;
    }
}

void OnFrameActivate(HelpState& s, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // The focus is remembered and restored, so switching between windows returns the user to
        // the same control.
        if (focus != nullptr && IsChild(s.frame, focus)) s.lastFocus = focus;
    } else if (s.lastFocus != nullptr) {
        SetFocus(s.lastFocus);
    }
}

void OnFrameDpiChanged(HelpState& s, WPARAM wParam, LPARAM lParam) {
    // The new dpi is in HIWORD of wParam, and lParam holds the rectangle Windows suggests for it.
    s.dpi = HIWORD(wParam);
    // The fonts change before the move, so WM_SIZE places the children with the new widths; LayOut
    // then reflows the text.
    ApplyFonts(s);
    const RECT* r = reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(s.frame, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut(s);
}

LRESULT CALLBACK FrameProc(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    HelpState* s = StateOf(frame);
    if (s == nullptr) return DefWindowProcW(frame, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE: return OnFrameCreate(*s, frame);
        case WM_SIZE:
            PlaceChildren(*s);
            RememberPlace(frame);
            return 0;
        case WM_MOVE: RememberPlace(frame); return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // The smallest size the user can drag to, at the window's dpi.
            info->ptMinTrackSize = {Scale(MinimumWidth, s->dpi), Scale(MinimumHeight, s->dpi)};
            return 0;
        }
        case WM_COMMAND: OnFrameCommand(*s, wParam); return 0;
        case WM_ACTIVATE: OnFrameActivate(*s, wParam); return 0;
        case WM_CLOSE: ShowWindow(frame, SW_HIDE); return 0;
        case WM_DPICHANGED: OnFrameDpiChanged(*s, wParam, lParam); return 0;
        case WM_NCDESTROY:
            // The frame is cleared first, so later messages fall to the default procedure.
            // Resetting language and HelpWindow makes the next request build a new window and fill
            // its book.
            SetWindowLongPtrW(frame, GWLP_USERDATA, 0);
            s->frame = s->list = s->view = s->back = s->forward = s->contents = s->lastFocus = nullptr;
            s->book = nullptr;
            s->language = -1;
            s->history.Clear();
            s->layout = HelpLayout{};
            HelpWindow = nullptr;
            return DefWindowProcW(frame, msg, wParam, lParam);
        default: return DefWindowProcW(frame, msg, wParam, lParam);
    }
}

bool RegisterClasses(HINSTANCE instance) {
    static bool registered = false;
    // Once both classes are registered, later calls return at once.
    if (registered) return true;
    WNDCLASSW frame = {};
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = instance;
    frame.hIcon = LoadIconA(instance, "DSP");
    frame.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frame.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    frame.lpszClassName = FrameClassName;
    WNDCLASSW view = {};
    // A width change reflows the whole topic, so the entire view is repainted on resize.
    view.style = CS_HREDRAW | CS_VREDRAW;
    view.lpfnWndProc = ViewProc;
    view.hInstance = instance;
    view.hCursor = LoadCursor(nullptr, IDC_ARROW);
    view.lpszClassName = ViewClassName;
    registered = RegisterClassW(&frame) != 0 && RegisterClassW(&view) != 0;
    return registered;
}

// At first beside the main window, below it, or left of it: the first
// side with room for the topic list and a readable text beside it (shrunk
// to that room), so the panel stays in view; over it when no side has room.
RECT FirstPlace(HWND mainWindow) {
    const int dpi = DpiOf(mainWindow);
    RECT main;
    GetWindowRect(mainWindow, &main);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(mainWindow, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    const int gap = Scale(GapToMainWindow, dpi);
    const int width = Scale(DefaultWidth, dpi), height = Scale(DefaultHeight, dpi);
    const int minWidth = Scale(ReadableWidth, dpi), minHeight = Scale(MinimumHeight, dpi);
    const int top = std::max(main.top, work.top);
    const int left = std::max(main.left, work.left);
    const RECT sides[] = {
        {main.right + gap, top, std::min<LONG>(main.right + gap + width, work.right), std::min<LONG>(top + height, work.bottom)},
        {left, main.bottom + gap, std::min<LONG>(left + width, work.right), std::min<LONG>(main.bottom + gap + height, work.bottom)},
        {std::max<LONG>(main.left - gap - width, work.left), top, main.left - gap, std::min<LONG>(top + height, work.bottom)},
    };
    // The sides are tried in the order right, below, left; each is clipped to the work area and
    // must keep ReadableWidth by MinimumHeight. For example, with the main window ending at x 1500
    // on a 1920-pixel monitor at 96 dpi, the right side is only 412 wide, so below is tried next.
    for (const RECT& r : sides)
        if (r.right - r.left >= minWidth && r.bottom - r.top >= minHeight) return r;
    const int w = std::min(width, static_cast<int>(work.right - work.left));
    const int h = std::min(height, static_cast<int>(work.bottom - work.top));
    // With no side large enough, the window takes the work area's top right corner at the default
    // size, clipped to the work area.
    return {work.right - w, work.top, work.right, work.top + h};
}

HWND CreateHelpWindow(HWND mainWindow) {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(mainWindow, GWLP_HINSTANCE));
    if (!RegisterClasses(instance)) return nullptr;
    const RECT r = HasLastPlace ? LastPlace : FirstPlace(mainWindow);
    // Owned by the main window, the help window stays above it and is destroyed with it.
    return CreateWindowExW(0, FrameClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, mainWindow, nullptr, instance, &TheHelp);
}

}  // namespace

void ShowHelpTopic(HWND owner, int language, int function, int topic, bool activate) {
    // The root owner, not the asking dialog, owns the help, because a closing modal dialog would
    // destroy a window it owned.
    HWND mainWindow = GetAncestor(owner, GA_ROOTOWNER);
    if (mainWindow == nullptr) mainWindow = owner;
    if (HelpWindow == nullptr) HelpWindow = CreateHelpWindow(mainWindow);
    HelpState* s = HelpWindow != nullptr ? StateOf(HelpWindow) : nullptr;
    if (s == nullptr) return;
    // The book is refilled only when the language changes, or after the window was re-created.
    if (s->language != language || s->book == nullptr) FillBook(*s, language);
    s->function = function;
    // FindHelpTopic maps the topic number and the function to the topic in this book.
    ShowTopic(*s, FindHelpTopic(*s->book, topic, function), true);
    // Only a hidden or minimized window is shown again; a visible one keeps its place and size.
    if (IsIconic(HelpWindow) || !IsWindowVisible(HelpWindow))
        ShowWindow(HelpWindow, activate ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
    if (activate) {
        SetWindowPos(HelpWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetActiveWindow(HelpWindow);
    } else {
        // Just below the dialog that asked: above the main window, never
        // over the dialog the user is still typing into.
        SetWindowPos(HelpWindow, owner, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

bool IsHelpWindowOrChild(HWND window) {
    return HelpWindow != nullptr && window != nullptr && (window == HelpWindow || IsChild(HelpWindow, window));
}

bool TranslateHelpWindowMessage(MSG* msg) {
    // True when the message was consumed here; the caller must then not translate or dispatch it.
    if (!IsHelpWindowOrChild(msg->hwnd)) return false;
    HelpState* s = StateOf(HelpWindow);
    if (s == nullptr) return false;
    // Alt+Left and Alt+Right step through the history anywhere in the window.
    if (msg->message == WM_SYSKEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
        ShowTopic(*s, msg->wParam == VK_LEFT ? s->history.Back() : s->history.Forward(), false);
        return true;
    }
    // Backspace goes back only from the text view, which has nothing to delete.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_BACK && msg->hwnd == s->view) {
        ShowTopic(*s, s->history.Back(), false);
        return true;
    }
    // Tab between the controls, Esc closes (IDCANCEL).
    return IsDialogMessageA(HelpWindow, msg) != FALSE;
}
