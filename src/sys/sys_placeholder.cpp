// Keeps the sys library non-empty until its services exist.
namespace varo::sys {}
