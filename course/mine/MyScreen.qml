import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Course

// The personal tab: entry cards that open the application's other pages.
Page {
    id: screen

    property PendingCourse course
    property StackView navigation

    function open(page) {
        if (navigation)
            navigation.push(Qt.resolvedUrl(page), {
                                navigation: navigation
                            })
    }

    header: AppToolBar {
        title: "我的"
    }

    background: Rectangle {
        color: AppPalette.background
    }

    Flickable {
        anchors.fill: parent
        contentHeight: cards.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: cards
            width: Math.min(parent.width - 32, 760)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            spacing: 10

            EntryCard {
                objectName: "voiceEntry"
                title: "我的声音"
                subtitle: "选择朗读音色"
                iconSource: "icons/voice_settings_primary.svg"
                onClicked: screen.open("SettingsScreen.qml")
            }
        }
    }
}
