// The UI state the program streams: the latest snapshot, kept up to date from full messages and
// per-window diffs. Nothing here draws or sends; the other modules read it.

export const state = {
  seq: 0, batch: 0,
  ui: { focus: 0, active: 0, cursor: 'arrow', beeps: 0 },
  order: [],              // top-level windows, topmost first
  windows: new Map(),     // hwnd -> window
  controls: new Map(),    // hwnd -> { control, window } for every control of every window
  metrics: null,          // the layer's frame and list sizes (win/metrics.h), from whole states
};

// Applies one message of the stream. Returns the windows that changed (all of them when full).
export function applyMessage(msg) {
  state.seq = msg.seq;
  state.batch = msg.batch;
  state.ui = msg.ui;
  if (msg.metrics) state.metrics = msg.metrics;
  if (msg.full) state.windows = new Map();
  for (const [h, w] of Object.entries(msg.windows)) state.windows.set(Number(h), w);
  const keep = new Set(msg.order);
  for (const h of [...state.windows.keys()]) if (!keep.has(h)) state.windows.delete(h);
  state.order = msg.order;
  state.controls = new Map();
  for (const w of state.windows.values()) indexControls(w.controls, w);
}

function indexControls(list, w) {
  for (const c of list || []) {
    state.controls.set(c.hwnd, { control: c, window: w });
    indexControls(c.children, w);
  }
}

export function controlOf(hwnd) {
  const e = state.controls.get(hwnd);
  return e ? e.control : null;
}

export function windowOfControl(hwnd) {
  const e = state.controls.get(hwnd);
  return e ? e.window : state.windows.get(hwnd) || null;
}

export function focusedControl() { return controlOf(state.ui.focus); }

export function activeWindow() { return state.windows.get(state.ui.active) || null; }
