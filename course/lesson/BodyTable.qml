import QtQuick
import QtQuick.Layouts
import Course

// A table of the lesson body: a bold heading row on a tinted ground, marked-up cells, a thin
// rule around every cell, columns sized by their shares of the width.
Item {
    id: tableItem

    required property ReaderStyle readerStyle
    required property var table
    property real bottomPadding: 0

    readonly property var shares: table.shares || []
    readonly property real totalShares: shares.reduce((sum, share) => sum + share, 0)

    implicitHeight: grid.implicitHeight + bottomPadding

    GridLayout {
        id: grid
        width: parent.width
        columns: Math.max(1, tableItem.table.columns || 1)
        columnSpacing: 0
        rowSpacing: 0

        Repeater {
            model: tableItem.table.cells || []
            Rectangle {
                required property var modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: grid.width * modelData.share / tableItem.totalShares
                implicitHeight: cellText.implicitHeight + 16
                color: modelData.heading ? tableItem.readerStyle.tableHeadFill : "transparent"
                border.width: 1
                border.color: tableItem.readerStyle.rule

                BodyText {
                    id: cellText
                    x: 8
                    y: 8
                    width: parent.width - 16
                    readerStyle: tableItem.readerStyle
                    marked: true
                    bold: modelData.heading
                    text: modelData.html
                }
            }
        }
    }
}
