// A library that lacks PropertyControl: the program treats it as absent.
extern "C" {
__attribute__((visibility("default"))) int ConfLibInit(void) { return 0; }
__attribute__((visibility("default"))) int ConfLibUnInit(void) { return 0; }
__attribute__((visibility("default"))) int CreateDeviceList(void) { return 0; }
}
