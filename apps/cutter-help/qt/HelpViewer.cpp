#include "HelpViewer.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLocalSocket>
#include <QShortcut>

namespace cutter::qt {
namespace {

constexpr int kWaitMs = 2000;

// A request is the help file's path and the context number, a line each.
QByteArray Request(const QString& file, unsigned context) {
  return QFileInfo(file).absoluteFilePath().toUtf8() + '\n' + QByteArray::number(context) + '\n';
}

}  // namespace

HelpWindow::HelpWindow() {
  setOpenExternalLinks(true);
  setWindowTitle(QStringLiteral("Cutter Help"));
  resize(720, 640);
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close),
                                   QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  }
}

bool HelpWindow::ShowTopic(const QString& file, unsigned context, QString& error) {
  if (file != file_) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
      error = f.errorString();
      return false;
    }
    setSearchPaths({QFileInfo(file).absolutePath()});
    setHtml(QString::fromUtf8(f.readAll()));
    file_ = file;
  }
  context_ = context;
  if (context != 0) scrollToAnchor(QStringLiteral("context-0x%1").arg(context, 0, 16));
  return true;
}

QString HelpViewer::ServerName() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.startsWith('/')) return QString::fromLocal8Bit(runtime) + QStringLiteral("/cutter-help");
  return QDir::tempPath() + QStringLiteral("/cutter-help-%1").arg(getuid());
}

bool HelpViewer::ForwardToOpenViewer(const QString& file, unsigned context) {
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(kWaitMs)) return false;
  socket.write(Request(file, context));
  if (!socket.waitForBytesWritten(kWaitMs)) return false;
  // The open viewer answers once it shows the topic.
  return socket.waitForReadyRead(kWaitMs) && socket.readAll().startsWith("shown");
}

bool HelpViewer::Open(const QString& file, unsigned context, QString& error) {
  window_ = std::make_unique<HelpWindow>();
  if (!window_->ShowTopic(QFileInfo(file).absoluteFilePath(), context, error)) return false;
  window_->show();

  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a viewer that was killed answers nobody: take its place.
  if (!server_->listen(ServerName())) {
    QLocalServer::removeServer(ServerName());
    server_->listen(ServerName());
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { Answer(); });
  return true;
}

void HelpViewer::Answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      if (socket->peek(socket->bytesAvailable()).count('\n') < 2) return;  // not all there yet
      const QString file = QString::fromUtf8(socket->readLine()).trimmed();
      const unsigned context = socket->readLine().trimmed().toUInt();
      QString error;
      if (!window_->ShowTopic(file, context, error)) {
        socket->write("failed\n");
        return;
      }
      window_->showNormal();
      window_->raise();
      window_->activateWindow();
      socket->write("shown\n");
      socket->flush();
      if (onRequestShown) onRequestShown(context);
    });
  }
}

}  // namespace cutter::qt
