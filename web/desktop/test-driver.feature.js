// The automated tests' way in: a browser driven by WebDriver finds the
// controller on "#app" (as `editorApp`), and no other page ever does.

export const feature = {
  name: 'test-driver',
  install(app) {
    if (globalThis.navigator?.webdriver) app.root.editorApp = app;
  },
};
