// The web page as a display: the virtual screen on the page's canvas, one
// canvas pixel per screen pixel, and the keys typed into the page.
#pragma once

#include <memory>

#include "platform/hub/presenter.h"

std::unique_ptr<Presenter> makeWebPresenter();
