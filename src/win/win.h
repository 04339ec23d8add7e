// The whole windowing layer in one include.
#pragma once

#include "win/control_defs.h"
#include "win/dialog.h"
#include "win/dialog_template.h"
#include "win/drawing.h"
#include "win/menu.h"
#include "win/message_box.h"
#include "win/message_queue.h"
#include "win/messages.h"
#include "win/observe.h"
#include "win/window.h"
