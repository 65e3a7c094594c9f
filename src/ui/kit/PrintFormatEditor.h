#pragma once

#include "services/PrintLayout.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QTimer>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace meddesk {

// The editor of the program's print-format files: the format's text on the left, a live
// preview of the page on the right (refreshed a moment after each change, on sample data
// made from the fields the format names, or on the data given), the reader's message below
// when the text is not a valid format. Ctrl+S saves, Esc leaves.
class PrintFormatEditor : public QDialog {
    Q_OBJECT
public:
    explicit PrintFormatEditor(const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }
    // Previews on this data instead of the sample.
    void setPreviewData(const PrintData &data);

    // tbSave: writes the file when the text is a valid format ("保存成功！"); a text with
    // errors is not saved and its error is shown.
    bool save();
    // Lays out and paints the preview now.
    void refreshPreview();

    QString errorText() const;
    QImage previewImage() const { return m_image; }
    int previewPages() const { return m_pages; }
    bool isModified() const;

    // Sample data for a format: every field the text names, with a few lines.
    static PrintData SampleData(const QString &formatText);

protected:
    void done(int result) override;

private:
    QString m_path;
    QPlainTextEdit *m_source = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_error = nullptr;
    QSpinBox *m_page = nullptr;
    QTimer m_timer;
    QImage m_image;
    int m_pages = 0;
    std::optional<PrintData> m_data;
};

} // namespace meddesk
