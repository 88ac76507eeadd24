// Lets given window messages through the message filter that Windows
// Vista and later put between processes of different integrity, so that
// the printer agent's posts reach the whiteboard's window.
#pragma once

#ifdef FILTRUM_EXPORTS
#define FILTRUM_API __declspec(dllexport)
#else
#define FILTRUM_API __declspec(dllimport)
#endif

class FILTRUM_API VistaWin7Utility
{
public:
  // 0 for a null array; otherwise adds the messages in order, stopping at
  // the first refusal, and returns the last call's result (1 for none).
  static int AllowMessages(const unsigned int* messages, unsigned int count);

  // Exported as the library always has; the class has nothing to assign.
  VistaWin7Utility& operator=(const VistaWin7Utility&);
};
