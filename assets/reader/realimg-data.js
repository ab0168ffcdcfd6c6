// Artefacts shown under lesson sections: objects by key, and insets by lesson id.
var QUORIN_REALIMG_DATA = {
  objects: {},
  insets: {},
};
