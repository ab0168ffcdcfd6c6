#pragma once

#include "app_export.h"
#include "base/result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

// What a finished program left behind.
struct ProcessOutcome {
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// Starts a program with an argument list and waits for it to end, at most `limit`. Never
// through a shell, so no argument can change what runs. Failing to start at all, and a
// program still running at the limit (it is killed), are failed results with the reason; a
// program that ran and failed is an outcome with its exit code.
class APP_EXPORT ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual QCoro::Task<Result<ProcessOutcome>> run(QString program, QStringList arguments,
                                                    std::chrono::milliseconds limit) = 0;
};

// Runs real programs, found on PATH like any desktop launcher would.
class APP_EXPORT SystemProcessRunner : public ProcessRunner {
public:
    QCoro::Task<Result<ProcessOutcome>> run(QString program, QStringList arguments,
                                            std::chrono::milliseconds limit) override;
};
