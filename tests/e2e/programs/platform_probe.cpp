// A probe of the host platform for the end-to-end tests: draws a known screen through the
// console services and reports keys and mouse events on row 20 until the key 'q'.
//
//   platform_probe glyphs   the test screen, then "#<n> key <code>" for every key
//   platform_probe shell    the same; 's' runs the command interpreter and redraws
//   platform_probe fail     the test screen; the first key ends the run with a failure
//   platform_probe idle     nothing drawn but "idle"; polls the keyboard until 'q'
//   platform_probe mouse    "buttons <n>", then "#<n> mouse <row>,<col> left <l> right <r>"
//   platform_probe typeahead MARK   "ready"; on 'g' "busy" and a write to NUL, then nothing
//                           read until the file MARK exists; then "message" and the key wait
//                           without limit, whose key it shows as "got <code>"; then 'q' ends
//   platform_probe bigwrite FILE    the test screen; the first key writes 1 MB to FILE
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/host/host_machine.h"
#include "platform/machine.h"
#include "text/input_field.h"

namespace {

using kivo::Machine;

constexpr int kEchoRow = 20;

// One row of text, padded to 80 columns so that it replaces what the row held.
void Row(Machine& m, int row, std::string text, int16_t attr) {
  text.resize(kivo::kColumns, ' ');
  kivo::WriteCells(m, text, row, 1, attr, 0, 1);
}

// Row 1 and the status row mark the edges; rows 2-9 hold the bytes 0-255, 32 a row; row 10
// holds bytes that a terminal would obey (clear screen, shift out, bell, an 8-bit CSI);
// rows 11-13 sample the colours; row 24 is a document row that a 24-row terminal hides.
void DrawTestScreen(Machine& m) {
  kivo::SetColors(m, 7, 0);
  kivo::ClearScreen(m);
  Row(m, 1, "ROW ONE", 0x1F);
  for (int i = 0; i < 8; ++i) {
    std::string bytes;
    for (int b = 0; b < 32; ++b) bytes += static_cast<char>(i * 32 + b);
    kivo::WriteCells(m, bytes, 2 + i, 1, 0x07, 0, 1);
  }
  static constexpr char kObeyed[] =
      "\x1b[2J\x1b[H\x0eX\x0f\x07\x9b"
      "2J end";
  kivo::WriteCells(m, std::string_view(kObeyed, sizeof kObeyed - 1), 10, 1, 0x07, 0, 1);
  for (int fg = 0; fg < 16; ++fg)
    kivo::WriteCells(m, std::string(1, static_cast<char>('A' + fg)), 11, 2 * fg + 1,
                     static_cast<int16_t>(fg), 0, 1);
  for (int bg = 0; bg < 8; ++bg)
    kivo::WriteCells(m, std::string(1, static_cast<char>('a' + bg)), 12, 2 * bg + 1,
                     static_cast<int16_t>(bg * 16 + 15), 0, 1);
  kivo::WriteCells(m, "K", 13, 1, 0xCE, 0, 1);  // blinking yellow on red
  kivo::WriteCells(m, "E", 14, 80, 0x07, 0, 1);
  Row(m, 24, "ROW 24", 0x07);
  Row(m, m.video.rows, "STATUS ROW", 0x1F);
}

// What the keyboard service returned, as the test reads it: "13" or "0,72".
std::string KeyCode(const std::string& key) {
  std::string out;
  for (size_t i = 0; i < key.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(static_cast<uint8_t>(key[i]));
  }
  return out;
}

// Polls until 'q'. Row 20 shows the last key ("#3 key 0,72"), row 21 the keys so far
// ("keys: 0,72 13"), started afresh when the row is full. 's' runs the command interpreter
// when asked to.
void EchoKeys(Machine& m, bool withShell) {
  int count = 0;
  std::string history = "keys:";
  for (;;) {
    std::string key = m.keyboard.ReadKey();
    if (key.empty()) continue;
    if (key == "q") return;
    if (withShell && key == "s") {
      m.shell.Run();
      Row(m, kEchoRow, "back from shell", 0x07);
      continue;
    }
    std::string code = KeyCode(key);
    Row(m, kEchoRow, "#" + std::to_string(++count) + " key " + code, 0x07);
    if (history.size() + 1 + code.size() > kivo::kColumns) history = "keys:";
    history += " " + code;
    Row(m, kEchoRow + 1, history, 0x07);
  }
}

void EchoMouse(Machine& m) {
  kivo::SetColors(m, 7, 0);
  kivo::ClearScreen(m);
  int16_t buttons = m.mouse.Reset();
  Row(m, 1, "buttons " + std::to_string(buttons), 0x07);
  m.mouse.Show();
  int count = 0;
  int16_t lastRow = 0, lastCol = 0;
  for (;;) {
    std::string key = m.keyboard.ReadKey();
    if (key == "q") return;
    int16_t left = 0, right = 0, row = 0, col = 0;
    m.mouse.GetPresses(left, right);
    m.mouse.GetPosition(row, col);
    if (left == 0 && right == 0 && row == lastRow && col == lastCol) continue;
    lastRow = row;
    lastCol = col;
    Row(m, kEchoRow,
        "#" + std::to_string(++count) + " mouse " + std::to_string(row) + "," +
            std::to_string(col) + " left " + std::to_string(left) + " right " +
            std::to_string(right),
        0x07);
  }
}

// A slow step that reads no keys: whatever is typed meanwhile waits in the terminal.
void TypeAhead(Machine& m, const char* mark) {
  kivo::SetColors(m, 7, 0);
  kivo::ClearScreen(m);
  Row(m, 1, "ready", 0x07);
  while (m.keyboard.ReadKey() != "g") {
  }
  Row(m, 1, "busy", 0x07);
  int handle = m.dos.Open("NUL", kivo::FileMode::Output);
  m.dos.Write(handle, "x");
  m.dos.Close(handle);
  while (access(mark, F_OK) != 0) usleep(10000);
  Row(m, 1, "message", 0x07);
  std::string key = kivo::WaitKey(m, 0, 0);
  Row(m, 1, "got " + KeyCode(key), 0x07);
  while (m.keyboard.ReadKey() != "q") {
  }
}

void BigWrite(Machine& m, const char* path) {
  DrawTestScreen(m);
  while (m.keyboard.ReadKey().empty()) {
  }
  int handle = m.dos.Open(path, kivo::FileMode::Output);
  std::string block(4096, 'x');
  for (int i = 0; i < 256; ++i) m.dos.Write(handle, block);
  m.dos.Close(handle);
}

}  // namespace

int main(int argc, char** argv) {
  kivo::HostMachine host(argc, argv);
  Machine& m = host.machine();
  std::string_view mode = argc > 1 ? argv[1] : "glyphs";
  m.display.EnterViewer();
  if (mode == "glyphs" || mode == "shell") {
    DrawTestScreen(m);
    EchoKeys(m, mode == "shell");
  } else if (mode == "fail") {
    DrawTestScreen(m);
    while (m.keyboard.ReadKey().empty()) {
    }
    m.runtime.Fail(kivo::failure::kIllegalFunctionCall, kivo::kMainModule, 0x1234);
  } else if (mode == "idle") {
    Row(m, 1, "idle", 0x07);
    while (m.keyboard.ReadKey() != "q") {
    }
  } else if (mode == "mouse") {
    EchoMouse(m);
  } else if (mode == "typeahead" && argc > 2) {
    TypeAhead(m, argv[2]);
  } else if (mode == "bigwrite" && argc > 2) {
    BigWrite(m, argv[2]);
  } else {
    std::fprintf(stderr, "platform_probe: unknown mode\n");
    return 64;
  }
  m.runtime.EndProgram();
}
