// The help viewer: one window per user session that shows a topic of
// Cutter's help file. A second viewer started while one is open hands its
// request to the open one (which shows the topic and comes to the front)
// and ends.
//
// The help file is HTML; a topic starts at an anchor named "context-0xNNNNN"
// after its context number.
#pragma once

#include <QLocalServer>
#include <QString>
#include <QTextBrowser>
#include <functional>
#include <memory>

namespace cutter::qt {

class HelpWindow : public QTextBrowser {
 public:
  HelpWindow();
  // Loads file (when it is not the one shown) and scrolls to the topic;
  // false, with the reason in error, when the file cannot be read.
  bool ShowTopic(const QString& file, unsigned context, QString& error);
  unsigned Context() const { return context_; }

 private:
  QString file_;
  unsigned context_ = 0;
};

class HelpViewer {
 public:
  // The local socket through which viewers of this user find each other:
  // in $XDG_RUNTIME_DIR when it is set, else in the temporary folder, with
  // the user's id in its name.
  static QString ServerName();

  // Hands the request to a viewer that is already open; true when one took it.
  static bool ForwardToOpenViewer(const QString& file, unsigned context);

  // Shows the topic in a window of this process and answers later requests.
  // False, with the reason in error, when the file cannot be read.
  bool Open(const QString& file, unsigned context, QString& error);
  HelpWindow* Window() { return window_.get(); }
  // Called after each request from another viewer has been shown.
  std::function<void(unsigned context)> onRequestShown;

 private:
  void Answer();

  std::unique_ptr<HelpWindow> window_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace cutter::qt
