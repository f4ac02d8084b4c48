// What the build says about the product: its version, its web site and the
// maker's pages the About box links to.

export const PAGE_VERSION = '1.17.1';
export const PRODUCT_SITE = 'https://torvane.app';
export const SOCIAL_LINKS = Object.freeze([
  Object.freeze({ label: 'Mastodon', url: 'https://mastodon.social/@torvane' }),
  Object.freeze({ label: 'Matrix', url: 'https://matrix.to/#/#torvane:matrix.org' }),
  Object.freeze({ label: 'Discord', url: 'https://discord.gg/torvane' }),
]);
