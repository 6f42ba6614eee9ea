/*
 * Draws frames with pixmaps kept in the X server, in two scaling steps. Changed rectangles are
 * uploaded to a source pixmap at frame size, enlarged by whole factors with the nearest filter
 * into a second pixmap, and then fitted to the window with the bilinear filter. `create` checks
 * that the window and server can do this, and `show` makes or remakes the pixmaps when the frame
 * size or the layout calls for it. What was drawn before stays in both pixmaps, so a later frame
 * has to send only its changes.
 */
#include "backends/window/x11/x11_picture.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <bit>
#include <cstdint>

namespace froze {

namespace {

// The server scales in 16.16 fixed point: the nearest step stays exact to the pixel while the
// enlarged size times the factor stays below 65536, which this bound keeps for every mode. Past
// it the linear step enlarges more than 1.5 times, on pictures so large that nobody sees it.
constexpr int maxFactor = 8;

// RENDER transforms map destination coordinates back to source ones, so the factors are inverse:
// enlarging three times takes 1/3.
XTransform scaling(double x, double y) {
    XTransform transform{};
    transform.matrix[0][0] = XDoubleToFixed(x);
    transform.matrix[1][1] = XDoubleToFixed(y);
    transform.matrix[2][2] = XDoubleToFixed(1.0);
    return transform;
}

}  // namespace

// Owns the server-side pixmaps, pictures and graphics context, but not the display, which belongs
// to SDL. It must therefore go while SDL's connection is still open.
struct X11Picture::Server {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    XRenderPictFormat* format = nullptr;
    Picture windowPicture = 0;
    GC gc = nullptr;
    // The screen at its own size, and enlarged by whole factors.
    Pixmap source = 0, enlarged = 0;
    Picture sourcePicture = 0, enlargedPicture = 0;
    // Zero sizes mean that no pixmap exists yet, so the first `show` finds a mismatch and makes
    // both.
    int sourceWidth = 0, sourceHeight = 0;
    int enlargedWidth = 0, enlargedHeight = 0;
    PictureLayout layout;

    ~Server() {
        dropSource();
        dropEnlarged();
        if (windowPicture != 0) XRenderFreePicture(display, windowPicture);
        if (gc != nullptr) XFreeGC(display, gc);
        // The free requests wait in Xlib's buffer until something sends them.
        XFlush(display);
    }
    // Resetting the handles and sizes keeps a second drop, as from the destructor, from freeing
    // anything twice.
    void dropSource() {
        if (sourcePicture != 0) XRenderFreePicture(display, sourcePicture);
        if (source != 0) XFreePixmap(display, source);
        sourcePicture = 0;
        source = 0;
        sourceWidth = sourceHeight = 0;
    }
    void dropEnlarged() {
        if (enlargedPicture != 0) XRenderFreePicture(display, enlargedPicture);
        if (enlarged != 0) XFreePixmap(display, enlarged);
        enlargedPicture = 0;
        enlarged = 0;
        enlargedWidth = enlargedHeight = 0;
    }
    // A new pixmap has undefined contents and its picture has no transform. `show` makes up for
    // both by setting the transforms and uploading the whole frame afterwards.
    void makeSource(int width, int height) {
        dropSource();
        source = XCreatePixmap(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height),
                               static_cast<unsigned>(depth));
        sourcePicture = XRenderCreatePicture(display, source, format, 0, nullptr);
        XRenderSetPictureFilter(display, sourcePicture, FilterNearest, nullptr, 0);
        sourceWidth = width;
        sourceHeight = height;
    }
    void makeEnlarged(int width, int height) {
        dropEnlarged();
        enlarged = XCreatePixmap(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 static_cast<unsigned>(depth));
        XRenderPictureAttributes attributes{};
        // The linear step reads half a pixel past the edges: they repeat the edge, not black.
        attributes.repeat = RepeatPad;
        enlargedPicture = XRenderCreatePicture(display, enlarged, format, CPRepeat, &attributes);
        XRenderSetPictureFilter(display, enlargedPicture, FilterBilinear, nullptr, 0);
        enlargedWidth = width;
        enlargedHeight = height;
    }
    void upload(const ShownFrame& frame, const PixelRect& rect);
    void paintBars(int windowWidth, int windowHeight);
};

// Wraps the frame's own pixels in an image on the stack, with no copy, and sends only `rect`. The
// const cast is there because XImage has no const data pointer; XPutImage only reads.
void X11Picture::Server::upload(const ShownFrame& frame, const PixelRect& rect) {
    XImage image{};
    image.width = frame.width();
    image.height = frame.height();
    image.format = ZPixmap;
    // The pixels are 32-bit words in the host's order; Xlib swaps them if the server differs.
    image.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(frame.pixels().data()));
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = depth;
    // Rows follow each other without padding, four bytes a pixel: 320 pixels make 1280 bytes.
    image.bytes_per_line = frame.width() * 4;
    image.bits_per_pixel = 32;
    image.red_mask = visual->red_mask;
    image.green_mask = visual->green_mask;
    image.blue_mask = visual->blue_mask;
    // Fills in the image's access functions, which XPutImage needs, and refuses a description that
    // does not add up.
    if (XInitImage(&image) == 0) return;
    // The pixmap has the frame's layout, so the rectangle has the same corner in both.
    XPutImage(display, source, gc, &image, rect.x, rect.y, rect.x, rect.y, static_cast<unsigned>(rect.width),
              static_cast<unsigned>(rect.height));
}

// Top and bottom bars span the window; the side bars fill only the height between them, so no two
// overlap. With an 800x600 picture at (100, 0) in a 1000x600 window, the first two have no height
// and the sides are 100 wide, at x 0 and 900.
void X11Picture::Server::paintBars(int windowWidth, int windowHeight) {
    const PixelRect& picture = layout.picture;
    const XRenderColor black{0, 0, 0, 0xFFFF};
    const PixelRect bars[] = {
        {0, 0, windowWidth, picture.y},
        {0, picture.y + picture.height, windowWidth, windowHeight - picture.y - picture.height},
        {0, picture.y, picture.x, picture.height},
        {picture.x + picture.width, picture.y, windowWidth - picture.x - picture.width, picture.height},
    };
    for (const PixelRect& bar : bars) {
        if (bar.empty()) continue;
        XRenderFillRectangle(display, PictOpSrc, windowPicture, &black, bar.x, bar.y, static_cast<unsigned>(bar.width),
                             static_cast<unsigned>(bar.height));
    }
}

std::unique_ptr<X11Picture> X11Picture::create(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to know which layout of the struct the caller was built with, so it
    // must be set before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Transforms, filters and edge padding: RENDER 0.10.
    if (!XRenderQueryExtension(display, &eventBase, &errorBase) || !XRenderQueryVersion(display, &major, &minor) ||
        (major == 0 && minor < 10))
        return nullptr;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return nullptr;
    Visual* visual = attributes.visual;
    // The frame's words are 0xAARRGGBB; other visuals go through SDL's renderer.
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
        (attributes.depth != 24 && attributes.depth != 32))
        return nullptr;
    XRenderPictFormat* format = XRenderFindVisualFormat(display, visual);
    if (format == nullptr) return nullptr;

    auto server = std::make_unique<Server>();
    server->display = display;
    server->window = info.info.x11.window;
    server->visual = visual;
    server->depth = attributes.depth;
    server->format = format;
    server->windowPicture = XRenderCreatePicture(display, server->window, format, 0, nullptr);
    server->gc = XCreateGC(display, server->window, 0, nullptr);
    // The constructor is private, out of reach of `std::make_unique`.
    return std::unique_ptr<X11Picture>(new X11Picture(std::move(server)));
}

X11Picture::X11Picture(std::unique_ptr<Server> server) : server_(std::move(server)) {}

// Defined here because the unique pointer needs the complete `Server` to delete it.
X11Picture::~X11Picture() = default;

// Returns false, with nothing drawn, when the frame or the picture area is empty or the window's
// geometry cannot be had. `changed` is in frame pixels and counts only while the pixmaps and the
// layout stay as they were; otherwise the whole frame is drawn.
bool X11Picture::show(const ShownFrame& frame, const std::vector<PixelRect>& changed, bool everything) {
    Server& server = *server_;
    Display* display = server.display;
    if (frame.width() <= 0 || frame.height() <= 0) return false;
    // The window's size from the server: the answer also means that the server has drawn the
    // frame before, so a slow server never has a queue of stale frames to work through.
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, server.window, &root, &x, &y, &width, &height, &border, &depth) == 0) return false;
    const int windowWidth = static_cast<int>(width), windowHeight = static_cast<int>(height);

    const PictureLayout layout =
        layoutPicture(frame.width(), frame.height(), windowWidth, windowHeight, maxFactor, maxFactor, wholePixelsOnly_);
    if (layout.picture.empty()) return false;
    // A new picture starts without a transform; a new layout needs new ones.
    bool newTransforms = !(layout.picture == server.layout.picture) || layout.factorX != server.layout.factorX ||
                         layout.factorY != server.layout.factorY;
    if (frame.width() != server.sourceWidth || frame.height() != server.sourceHeight) {
        server.makeSource(frame.width(), frame.height());
        newTransforms = true;
    }
    const int enlargedWidth = frame.width() * layout.factorX, enlargedHeight = frame.height() * layout.factorY;
    if (enlargedWidth != server.enlargedWidth || enlargedHeight != server.enlargedHeight) {
        server.makeEnlarged(enlargedWidth, enlargedHeight);
        newTransforms = true;
    }
    if (newTransforms) {
        // Each step gets its own scale. For a 320x200 frame with factors of 3 and a picture of
        // 800x500, the nearest step takes 1/3 and the linear one 960 / 800 = 1.2 enlarged pixels
        // per window pixel.
        XTransform nearest = scaling(1.0 / layout.factorX, 1.0 / layout.factorY);
        XRenderSetPictureTransform(display, server.sourcePicture, &nearest);
        XTransform linear = scaling(static_cast<double>(enlargedWidth) / layout.picture.width,
                                    static_cast<double>(enlargedHeight) / layout.picture.height);
        XRenderSetPictureTransform(display, server.enlargedPicture, &linear);
        server.layout = layout;
        // The pixmaps may be new and the picture may have moved, so neither the old contents nor
        // the old bars can be kept.
        everything = true;
    }

    const std::vector<PixelRect> whole{PixelRect{0, 0, frame.width(), frame.height()}};
    // The order within a pass matters: each step reads what the one before it wrote.
    for (const PixelRect& rect : everything ? whole : changed) {
        server.upload(frame, rect);
        // Source coordinates count in scaled pixels, before the transform. With factors of 3, a
        // rectangle at (10, 20) is read from (30, 60), which the transform takes back to (10, 20).
        XRenderComposite(display, PictOpSrc, server.sourcePicture, None, server.enlargedPicture,
                         rect.x * layout.factorX, rect.y * layout.factorY, 0, 0, rect.x * layout.factorX,
                         rect.y * layout.factorY, static_cast<unsigned>(rect.width * layout.factorX),
                         static_cast<unsigned>(rect.height * layout.factorY));
        const PixelRect area = windowAreaOf(layout, frame.width(), frame.height(), rect);
        if (area.empty()) continue;
        // The transform starts at the picture's corner, so the picture's offset in the window
        // comes off the source position but stays in the destination.
        XRenderComposite(display, PictOpSrc, server.enlargedPicture, None, server.windowPicture,
                         area.x - layout.picture.x, area.y - layout.picture.y, 0, 0, area.x, area.y,
                         static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
    }
    // Partial updates leave the bars alone, so after the window loses its contents the caller has
    // to ask for everything.
    if (everything) server.paintBars(windowWidth, windowHeight);
    // Without this the requests could sit in Xlib's buffer and the frame would show late.
    XFlush(display);
    return true;
}

}  // namespace froze
