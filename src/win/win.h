// The whole windowing layer in one include.
#pragma once

#include "win/common_dialogs.h"
#include "win/common_dialogs_color.h"
#include "win/common_dialogs_file.h"
#include "win/common_dialogs_print.h"
#include "win/control_defs.h"
#include "win/dialog.h"
#include "win/dialog_template.h"
#include "win/drawing.h"
#include "win/menu.h"
#include "win/message_box.h"
#include "win/message_queue.h"
#include "win/messages.h"
#include "win/observe.h"
#include "win/property_sheet.h"
#include "win/window.h"
