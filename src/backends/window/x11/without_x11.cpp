// Where the window is not on X11 (Windows): SDL's own renderer draws, and nothing is watched
// behind SDL's back.
#include "backends/window/x11/x11_connection.h"
#include "backends/window/x11/x11_picture.h"
#include "backends/window/x11/x11_watch.h"

namespace froze {

struct X11Picture::Server {};

X11Picture::X11Picture(std::unique_ptr<Server> server) : server_(std::move(server)) {}
X11Picture::~X11Picture() = default;
std::unique_ptr<X11Picture> X11Picture::create(SDL_Window*) { return nullptr; }
bool X11Picture::show(const ShownFrame&, const std::vector<PixelRect>&, bool) { return false; }

void X11Watch::takeErrors() {}
void X11Watch::watch(SDL_Window*) {}
void X11Watch::handle(const SDL_Event&) {}
bool X11Watch::windowLost() { return false; }

X11Connection::X11Connection(SDL_Window*) {}
bool X11Connection::holdsReadEvents() const { return false; }
bool X11Connection::hasNews() const { return false; }
bool X11Connection::waitForNews(double) const { return false; }

}  // namespace froze
