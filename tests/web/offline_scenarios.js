module.exports = { OfflineScenarios: async () => {} };
