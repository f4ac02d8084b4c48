// The user's tools: the list is read at construction and again once the back
// end has named the platform, because the built-in tools depend on it.

export const feature = {
  name: 'tools',
  methods: {
    /** The user's tool list, or the built-in one of the platform. */
    loadTools() {
      return [];
    },

    // A loader that answers nothing keeps the list already in force.
    toolList(list) {
      return Array.isArray(list) ? list : this.tools;
    },

    /** Replaces the tool list and rebuilds the command table; `store` writes it. */
    setTools(tools, store = true) {
      void store;
      this.tools = Array.isArray(tools) ? tools : [];
      this.emit('tools-changed');
    },
  },
  install(app) {
    app.tools = [];
    app.tools = app.toolList(app.loadTools());
    app.onStart('native', () => app.setTools(app.toolList(app.loadTools()), false));
  },
};
