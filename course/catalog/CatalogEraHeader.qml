import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An era's coloured header; tapping it folds or unfolds the era's lessons. To a screen
// reader it is a button whose description says whether the era is unfolded (Qt 6.4 cannot
// set the expanded state from QML, and a checkable button would be read as a check box).
AbstractButton {
    id: header

    required property int index
    required property string kind
    required property string eraId
    required property string eraName
    required property color eraColor
    required property int lessonCount
    required property bool folded
    property bool highlighted: false

    topPadding: 6
    bottomPadding: 6
    leftPadding: 12
    rightPadding: 12
    focusPolicy: Qt.NoFocus

    Accessible.name: eraName + "，" + lessonCount + " 课"
    Accessible.description: folded ? "已收起" : "已展开"
    Accessible.onPressAction: clicked()
    Accessible.ignored: !visible

    contentItem: Rectangle {
        implicitHeight: 52
        radius: 10
        color: header.eraColor
        border.width: header.highlighted ? 2 : 0
        border.color: "#2B2622"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 10

            Label {
                text: header.eraName
                color: "white"
                font.pixelSize: 19
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.ignored: true
            }
            Label {
                text: header.lessonCount + " 课"
                color: "white"
                opacity: 0.9
                font.pixelSize: 14
                Accessible.ignored: true
            }
            Image {
                source: "icons/expand_more_white.svg"
                sourceSize: Qt.size(24, 24)
                rotation: header.folded ? 0 : 180
                Behavior on rotation {
                    NumberAnimation {
                        duration: 180
                    }
                }
            }
        }
    }
}
